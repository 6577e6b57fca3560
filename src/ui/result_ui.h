// The result screen at the end of a game: the score counts up, the rate prompt or an
// interstitial may come first, a rewarded advertisement pays 100 coins once, and the player goes
// on to play again, the records, sharing or the title screen. The paid coins fly from the offer
// to the counter, and the offer's place then shows it "COLLECTED".
#pragma once

#include <functional>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class CoinCounter;
class TextLabel;
class Image;

// What the screens at the end of a game ask of services and screens built elsewhere. Each hook
// may stay empty: the screens then go on as if the service had nothing to show (a rewarded
// advertisement without a back end pays nothing). The scene's service setup fills them in.
struct EndScreenHooks {
    // Shows a rewarded advertisement; `reward` runs when the player has earned it.
    static inline std::function<void(std::function<void()> reward)> showRewardedAd;
    // Shows the long interstitial advertisement.
    static inline std::function<void()> showInterstitialLong;
    // Shares the game's text through the share sheet.
    static inline std::function<void()> shareText;

    static void Clear();
};

class ResultUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static ResultUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override;

    // The count-up's length: a hair over a second, so the last step lands on the final value.
    static constexpr float kCountUpSeconds = 1.019f;

    // Whether the rate prompt is due for a game that scored `score` over a best of `bestAtStart`.
    static bool RateDue(bool released, int rateCount, int score, int bestAtStart);

    TextLabel* coinTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    TextLabel* scoreTxt = nullptr;
    GameObject* adBtn = nullptr;
    GameObject* adCollected = nullptr;
    CoinCounter* coins = nullptr;
    // The native advertisement shown on this screen.
    Image* adIcon = nullptr;
    Image* adChoiceIcon = nullptr;
    TextLabel* adHeadLine = nullptr;
    TextLabel* adBody = nullptr;
    TextLabel* buttonTxt = nullptr;

    void Init();
    void RayCastOn();
    void RayCastOff();
    void Adbtn();
    void AdEvent();
    void Record();
    void Replay();
    void Exit();
    void ShareBtn();

    // Whether the score is still counting up.
    bool counting() const { return counting_; }

private:
    void SetAdInput(bool on);
    bool counting_ = false;
};

}  // namespace numivo
