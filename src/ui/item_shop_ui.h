// The item shop: colour hammers and number changers for coins, in packs of 1, 3 and 10, and one
// of each for a rewarded advertisement once per opening. The head-up display opens it when the
// player taps an item that has run out; play waits behind it and resumes through the
// tap-to-continue overlay.
#pragma once

#include <functional>
#include <optional>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class TextLabel;
enum class Opening;

class ItemShopUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static ItemShopUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The coins a pack costs; nothing for a pack the shop does not sell.
    static std::optional<int> HammerPrice(int count);
    static std::optional<int> NumberPrice(int count);

    TextLabel* coinTxt = nullptr;
    TextLabel* hammerTxt = nullptr;
    TextLabel* numberTxt = nullptr;
    // The two advertisement offers.
    GameObject* freeHammer = nullptr;
    GameObject* freeNumber = nullptr;

    // A rewarded advertisement that calls its argument only when the reward is granted (set by
    // the services at start-up).
    std::function<void(std::function<void()>)> showRewardedAd;

    // Fills the totals and brings back both free offers; called each time the shop opens.
    void Init();
    // Refreshes the totals only (the coin shop closed over this one).
    void Init2();
    void PurchaseHammer(int count);
    void PurchaseNumber(int count);
    void PurchaseFreeHammer();
    void PurchaseFreeNumber();
    void FreeHammerEvent();
    void FreeNumberEvent();
    void Coin();
    void Exit();

private:
    // The coin shop over this one: asked for, or opened for lack of coins.
    void OpenCoinShop(Opening opening);
};

}  // namespace numivo
