// The head-up display of a game: the score, best score, coin and item counters, the buttons that
// interrupt play (pause, record, coin shop), the two item buttons, the next-number preview with
// its two ways of unlocking it, and the tap that resumes play after any interruption.
#pragma once

#include <functional>

#include "platform/math.h"
#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class CoinCounter;
class TextLabel;
enum class Opening;

class GameUI : public UIScreen {
public:
    // Pauses the play, outside the tutorial; the touch in progress neither aims nor shoots.
    void BackKey() override;
    // A gamepad's Start is the pause button: the same as the back key.
    void PauseKey() override { BackKey(); }
    static GameUI* Instance;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    TextLabel* scoreTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    TextLabel* coinTxt = nullptr;
    CoinCounter* coins = nullptr;  // bounces as each coin from the board lands
    // Shows a rewarded advertisement and runs the reward when it is earned (set at start-up).
    std::function<void(std::function<void()>)> showRewardedAd;
    TextLabel* hammerTxt = nullptr;
    TextLabel* changerTxt = nullptr;

    // The preview of the next number, its two unlock buttons, the cover over its place while it is
    // locked, and the copy of it that flies into place when it is unlocked.
    GameObject* nextBlock = nullptr;
    GameObject* nextBlockAd = nullptr;
    GameObject* nextBlockCoin = nullptr;
    GameObject* nextBlockHide = nullptr;
    GameObject* nextBlockAnimObject = nullptr;

    // What unlocking the preview costs, and how long the counters take to count up.
    static constexpr int kNextBlockPrice = 100;
    static constexpr float kCountUpSeconds = 1.019f;

    void Init();
    void ScoreUpdate(int previousScore, bool best);
    void CoinItemReset();

    void NextBlockCoin();
    void NextBlockAd();
    void FreeNextBlockEvent();
    void NextBlockAnim();
    void RemoveNextBlock();

    void Pause();
    void Record();
    void Coin();
    void Hammer();
    void Number();
    void TapContinue();

private:
    // The coin shop over the game: asked for with the coin counter, or opened for lack of coins.
    void OpenCoinShop(Opening opening);
    Vec2 nextBlockSize{130, 112};
};

}  // namespace numivo
