// The boost offer before a new game: the next-number preview for this game, for 100 coins or
// for a rewarded advertisement; its play button starts the game.
#pragma once

#include <functional>

#include "platform/math.h"
#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class BoostUI : public UIScreen {
public:
    static BoostUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    GameObject* panel = nullptr;
    GameObject* coin = nullptr;
    GameObject* ad = nullptr;
    GameObject* check = nullptr;
    GameObject* checkRectTran = nullptr;
    Vec2 checkSize{100, 100};
    static constexpr int kPrice = 100;

    // A rewarded advertisement that calls its argument only when the reward is granted (set by
    // the services at start-up).
    std::function<void(std::function<void()>)> showRewardedAd;

    void Init();
    void Coin();
    void Ad();
    void AdEvent();
    void CoinShop();
    void RemoveCoinAd();
    void Play();
};

}  // namespace numivo
