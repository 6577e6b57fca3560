// The revive offer when a game is lost: carry on for coins, at a price that rises with each
// revive of the game, or for a rewarded advertisement (only for the first two revives).
#pragma once

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class TextLabel;
enum class Opening;

class ReviveUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static ReviveUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The price of the next revive after `used` revives in this game; past the table the last
    // price holds.
    static int PriceFor(int used);
    // Whether the advertisement may pay for the next revive after `used` revives.
    static bool AdOfferedFor(int used);

    TextLabel* coinTxt = nullptr;
    TextLabel* currentScoreTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    int reviveCoin = 100;
    TextLabel* reviveCoinTxt = nullptr;
    GameObject* adbtn = nullptr;

    void Init();
    void CoinRevive();
    void AdRevive();
    void Coin();
    void Exit();
    void ReviveEvent();
    // Called by the coin shop when it closes over this screen.
    void CoinReset();

private:
    // The coin shop over this screen: asked for with the coin button, or opened for lack of coins.
    void OpenCoinShop(Opening opening);
};

}  // namespace numivo
