// The coin shop: the player's coins and the offers that add to them, today 100 coins for a
// rewarded advertisement once per opening. The title, the head-up display, the item shop, the
// revive offer and the boost screen open it over themselves; closing it refreshes whichever of
// them lies underneath. The free coins fly to the counter, and the offer's place shows it
// "COLLECTED" until the shop opens again.
#pragma once

#include <functional>

#include "platform/math.h"
#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class CoinCounter;
class TextLabel;

class CoinShopUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static CoinShopUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    static constexpr int kFreeCoins = 100;
    // Where the list of offers rests when the shop opens: scrolled to its top, past the short
    // margin the player can pull into view above the first offer.
    static constexpr Vec2 kListTop{0, 37};

    TextLabel* coinTxt = nullptr;
    // The advertisement offer.
    GameObject* coinFree = nullptr;
    // In its place once it is taken.
    GameObject* coinFreeCollected = nullptr;
    CoinCounter* coins = nullptr;
    // The scrolled content of the list of offers.
    GameObject* scrollTrns = nullptr;

    // A rewarded advertisement that calls its argument only when the reward is granted (set by
    // the services at start-up).
    std::function<void(std::function<void()>)> showRewardedAd;

    // Called by every opener right after it opens the shop.
    void Init();
    void PurchaseFreeCoin();
    void FreeCoinEvent();
    void Exit();
};

}  // namespace numivo
