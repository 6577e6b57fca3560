// The milestone reward screen: a new best score, or a number larger than any made before in this
// game (from 1024 up), pays coins. A free button pays a little at once, an advertisement button
// pays more after a rewarded advertisement; a coin flies to the counter and the screen hands back
// to the game through the tap-to-continue overlay, or switches to a pending collection content.
#pragma once

#include <array>
#include <functional>

#include "platform/math.h"
#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class Button;
class Image;
class TextLabel;

class RewardUI : public UIScreen {
public:
    NUMIVO_CALLABLES();
    static RewardUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    GameObject* bestScore = nullptr;
    GameObject* crownRectTran = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    GameObject* collectNumber = nullptr;
    Image* hexagonImg = nullptr;
    GameObject* hexagonRectTran = nullptr;
    TextLabel* hexagonTxtTmp = nullptr;
    GameObject* ps2 = nullptr;
    std::array<Button*, 2> coinButton{};
    std::array<TextLabel*, 2> coinText{};
    std::array<GameObject*, 2> coinTran{};
    GameObject* coinArrivePoint = nullptr;
    GameObject* moveCoin = nullptr;
    Vec2 coinSize{80.4f, 72};
    Vec2 coinSize2{56, 54};
    Vec2 crownSize{288, 198};
    Vec2 hexagonSize{268, 232};
    int showNum = 0;
    int freeCoin = 0;
    int adCoin = 0;

    // How the screen reaches advertising (set by the services at start-up): an interstitial,
    // and a rewarded advertisement that calls its argument only when the reward is granted.
    std::function<void()> showInterstitial;
    std::function<void(std::function<void()>)> showRewardedAd;

    void BestScore();
    void CollectNumber(int num);
    void FreeBtn();
    void AdBtn();
    void AdEvent();
    void Delay();

private:
    void CoinFlight(int button);
    void SetButtons(int free, int ad);
};

}  // namespace numivo
