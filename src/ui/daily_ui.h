// The daily reward: up to three rewarded advertisements per local calendar day, paying a colour
// hammer, a number changer and 200 coins in turn. Two pop-ups present each prize and invite to the
// next; once all three are taken a countdown runs to local midnight, when the cycle starts again.
// A prize taken today is marked "CLAIMED"; the coins of the coin prize fly to the counter once its
// pop-up is put away (they were paid with the prize).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/os.h"
#include "ui/ui_screen.h"

namespace numivo {

class CoinCounter;
class TextLabel;
class Image;
class Engine;

// The prizes taken today and the day they count for, read from the store under "day" and
// "dailycount"; a store behind today's day number is reset to today with none taken (both keys
// written), a clock set back to an earlier day keeps what was stored.
inline constexpr const char* kDayKey = "day";
inline constexpr const char* kDailyCountKey = "dailycount";
struct DailyCount {
    int count = 0;
    int day = 0;
};
DailyCount ReadDailyCount(Engine& engine);

class DailyUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static DailyUI* Instance;
    void Awake() override { Instance = this; }
    void Update() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    const std::string PPKEY_DAILYCOUNT = kDailyCountKey;
    const std::string PPKEY_DAY = kDayKey;
    int count = 0;
    int day = 0;
    static constexpr int kPrizes = 3;

    TextLabel* hammerTxt = nullptr;
    TextLabel* numberTxt = nullptr;
    TextLabel* coinTxt = nullptr;
    CoinCounter* coins = nullptr;
    // The prizes' wells and their "CLAIMED" marks, in prize order.
    std::array<GameObject*, 3> prizeWells{};
    std::array<GameObject*, 3> claimed{};
    Image* slider = nullptr;
    GameObject* adBtn = nullptr;
    GameObject* timer = nullptr;
    TextLabel* hour = nullptr;
    TextLabel* minute = nullptr;
    TextLabel* second = nullptr;
    GameObject* rewardImgRectTran = nullptr;
    Image* rewardImg = nullptr;
    std::array<std::string, 3> rewardSprites;  // hammer, number changer, coins
    TextLabel* countTxt = nullptr;
    Vec2 iconSize{141, 126};
    LocalDateTime tomorrowTime;
    std::int64_t timeSpan = 0;  // seconds left until tomorrowTime

    // A rewarded advertisement that calls its argument only when the reward is granted (set by
    // the services at start-up).
    std::function<void(std::function<void()>)> showRewardedAd;

    void Init();
    void GetTime();
    void AdBtn();
    void AdEvent();
    void NextBtn();
    void NoBtn();
    void Exit();

private:
    void ShowCountdown();
    void ShowClaimed();
    int coinsToFly_ = 0;  // the coin prize just paid, still to fly in
};

}  // namespace numivo
