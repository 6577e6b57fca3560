/*
 * Runs the day's prizes as a cycle steered by count. Init reads count from the store and lays the
 * screen out. AdBtn asks for an advertisement, whose reward calls AdEvent to raise and store
 * count, pay the matching prize and open its pop-up. NextBtn then sends any coins flying and
 * either invites to the next prize or starts the countdown. Update counts down to the tomorrowTime
 * that Init sets, and calls Init again when that day arrives.
 */
#include "ui/daily_ui.h"

#include <algorithm>
#include <cstdio>

#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/sprite.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

DailyUI* DailyUI::Instance = nullptr;

namespace {

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

void SetText(TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

// 24 bytes hold the longest 64-bit value: 19 digits, a sign and the terminator.
std::string TwoDigits(std::int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

// What one prize adds to the player's items, with the slider's level once it is taken and the
// icon's size in the pop-up.
struct Prize {
    int hammer, changer, coin;
    float fill;
    Vec2 size;
};
// By the count of prizes taken after this one: a hammer, a number changer, then coins.
constexpr std::array<Prize, 3> kPrizeTable{{
    {1, 0, 0, 0.33f, {141, 126}},
    {0, 1, 0, 0.66f, {141, 126}},
    {0, 0, 200, 1.0f, {156, 142}},
}};

}  // namespace

DailyCount ReadDailyCount(Engine& engine) {
    const auto today = static_cast<std::int32_t>(engine.clock().Now().LocalDayNumber());
    PreferenceStore& prefs = engine.prefs();
    DailyCount d;
    d.day = prefs.GetInt(kDayKey, 0);
    // A store without a day reads as 0 and so counts as behind. The count returned is then the 0
    // that DailyCount starts with.
    if (d.day < today) {
        d.day = today;
        prefs.SetInt(kDayKey, today);
        prefs.SetInt(kDailyCountKey, 0);
    } else {
        d.count = prefs.GetInt(kDailyCountKey, 0);
    }
    return d;
}

void DailyUI::GetTime() {
    const DailyCount d = ReadDailyCount(engine());
    count = d.count;
    day = d.day;
}

void DailyUI::Init() {
    GetTime();
    LocalDateTime midnight = engine().clock().Now();
    midnight.hour = midnight.minute = midnight.second = 0;
    // At 15:30 on the 4th, midnight is 00:00 on the 4th, and adding 24 hours gives 00:00 on the
    // 5th.
    tomorrowTime = LocalDateTime::FromLocalEpochSeconds(midnight.LocalEpochSeconds() + 24 * 3600);
    if (GameDataManager* data = GameDataManager::Instance) {
        SetText(hammerTxt, data->gameData.hammer.ToString());
        SetText(numberTxt, data->gameData.changer.ToString());
        SetText(coinTxt, data->gameData.coin.ToString());
    }
    // The coin label just set already includes coins paid earlier, so no flight is owed.
    coinsToFly_ = 0;
    ShowClaimed();
    if (count >= 0 && count < kPrizes) {
        // The level belongs to the last prize taken, one entry back: count 2 reads entry 1, 0.66.
        // With none taken there is no such entry, hence the separate 0.
        if (slider)
            slider->fillAmount = count == 0 ? 0.0f : kPrizeTable[static_cast<std::size_t>(count - 1)].fill;
        if (timer) timer->SetActive(false);
        if (adBtn) adBtn->SetActive(true);
    } else if (count == kPrizes) {
        if (slider) slider->fillAmount = 1;
        ShowCountdown();
    }
    // Any other stored count is not ours to judge: the screen stays as it is.
}

void DailyUI::Update() {
    const LocalDateTime now = engine().clock().Now();
    timeSpan = tomorrowTime.LocalEpochSeconds() - now.LocalEpochSeconds();
    // Past midnight the difference is negative until Init sets a new target, so it is held at 0.
    // With 3725 seconds left the labels read 01, 02 and 05.
    const std::int64_t left = timeSpan < 0 ? 0 : timeSpan;
    // The hours of the time span, as a clock shows them: a whole day left reads 00.
    SetText(hour, TwoDigits(left / 3600 % 24));
    SetText(minute, TwoDigits(left / 60 % 60));
    SetText(second, TwoDigits(left % 60));
    // Midnight has passed: a new day starts while the screen is open.
    if (tomorrowTime.day == now.day) Init();
}

void DailyUI::AdBtn() {
    if (showRewardedAd)
        showRewardedAd([] {
            // The screen is looked up when the reward arrives, since it may have been destroyed or
            // rebuilt during the advertisement.
            if (DailyUI::Instance) DailyUI::Instance->AdEvent();
        });
    else
        LogWarning("no advertising service: the daily prize waits");
}

void DailyUI::AdEvent() {
    UIManager* ui = UIManager::Instance;
    if (ui && ui->IsOnTop(ui->oneMoreUI)) UIExtension::DeactivateUI(ui->oneMoreUI);
    Play("Reward");
    if (ui) UIExtension::ActivateUI(ui->dailyGetUI);
    count += 1;
    // Stored at once because Init takes count back from the store; a count kept only in memory
    // would be lost there and the prize offered again.
    engine().prefs().SetInt(PPKEY_DAILYCOUNT, count);
    if (count >= 1 && count <= kPrizes) {
        // count already includes this prize, so the first prize has count 1 and table entry 0.
        const std::size_t i = static_cast<std::size_t>(count - 1);
        const Prize& prize = kPrizeTable[i];
        GameDataManager* data = GameDataManager::Instance;
        if (data) data->AddItem(prize.hammer, prize.changer, prize.coin);
        if (slider) slider->fillAmount = prize.fill;
        if (rewardImg) rewardImg->SetSprite(rewardSprites[i]);
        iconSize = prize.size;
        if (data) {
            if (prize.hammer) SetText(hammerTxt, data->gameData.hammer.ToString());
            if (prize.changer) SetText(numberTxt, data->gameData.changer.ToString());
            // The coins fly in once the prize's pop-up is put away; the counter waits for them.
            if (prize.coin) coinsToFly_ = prize.coin;
        }
        ShowClaimed();
    }
    if (rewardImgRectTran) {
        // The icon grows from nothing to 1.2 times its size: 141 x 126 ends at 169.2 x 151.2.
        rewardImgRectTran->transform().SetSizeDelta({0, 0});
        Tweens::DoSizeDelta(rewardImgRectTran, iconSize * 1.2f, 0.6f).SetEase(Ease::OutBack);
    }
}

void DailyUI::NextBtn() {
    Play("Button Click");
    if (rewardImgRectTran) Tweens::Kill(rewardImgRectTran->id());
    UIManager* ui = UIManager::Instance;
    if (coinsToFly_ > 0 && GameDataManager::Instance) {
        // AdEvent has already paid the coins, so the starting figure is worked backwards: with 350
        // now and 200 to fly, the counter runs from 150 to 350.
        const int after = GameDataManager::Instance->gameData.coin.GetInt();
        const std::size_t i = static_cast<std::size_t>(std::clamp(count, 1, kPrizes) - 1);
        if (coins && prizeWells[i])
            coins->Pay(prizeWells[i]->transform().position(), after - coinsToFly_, after);
        else
            SetText(coinTxt, std::to_string(after));
        // Cleared so that another press does not fly the same coins again.
        coinsToFly_ = 0;
    }
    if (count < kPrizes) {
        if (ui) {
            UIExtension::DeactivateUI(ui->dailyGetUI);
            UIExtension::ActivateUI(ui->oneMoreUI);
        }
        SetText(countTxt, std::to_string(kPrizes - count));
    } else {
        ShowCountdown();
        if (ui) UIExtension::DeactivateUI(ui->dailyGetUI);
    }
}

void DailyUI::NoBtn() {
    Play("Button Click");
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->oneMoreUI);
}

void DailyUI::Exit() {
    Play("Button Exit");
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    UIExtension::DeactivateUI(ui->dailyUI);
    UIExtension::ActivateUI(ui->titleUI);
    if (TitleUI::Instance) TitleUI::Instance->Init();
}

// The prizes taken today carry their mark.
void DailyUI::ShowClaimed() {
    // Sets every mark both ways, so a new day with count 0 also clears yesterday's marks.
    for (int i = 0; i < kPrizes; ++i)
        if (GameObject* mark = claimed[static_cast<std::size_t>(i)]) mark->SetActive(i < count);
}

void DailyUI::ShowCountdown() {
    if (timer) timer->SetActive(true);
    if (adBtn) adBtn->SetActive(false);
}

}  // namespace numivo
