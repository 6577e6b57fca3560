/*
 * Drives the end-of-game screen. Init decides between the rate prompt, an interstitial and
 * neither, then resets the advertisement offer and the labels. RayCastOn starts the score count-up
 * and clears the finished game, so the score must be read before that point; when the prompt is
 * shown, this step waits for it. The reward comes back through a callback to AdEvent, which uses
 * the offer button's visibility as its record of whether coins were already paid.
 */
#include "ui/result_ui.h"

#include <memory>
#include <string>

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/record_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

ResultUI* ResultUI::Instance = nullptr;

namespace {

// The prompt asks only after a strong game that set a new best, and gives up after its fourth
// showing.
constexpr int kRateMinScore = 5000;
// Stored counts 0, 1, 2 and 3 still pass the test, which makes four showings.
constexpr int kRateMaxShownBefore = 3;
constexpr int kAdReward = 100;

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

void MusicOn() {
    if (SoundManager::Instance) SoundManager::Instance->BgmPlay();
}

void SetText(TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void EndScreenHooks::Clear() {
    showRewardedAd = nullptr;
    showInterstitialLong = nullptr;
    shareText = nullptr;
}

void ResultUI::OnDestroy() {
    // The count-up's callbacks hold a pointer to this object, so the tween must not outlive it.
    Tweens::Kill(id());
    if (Instance == this) Instance = nullptr;
}

bool ResultUI::RateDue(bool released, int rateCount, int score, int bestAtStart) {
    // Both score tests must hold: 5000 over a starting best of 4999 is due, while 5000 over 5000
    // is not, because equalling the best is no new best.
    return !released && score >= kRateMinScore && score > bestAtStart && rateCount <= kRateMaxShownBefore;
}

void ResultUI::Init() {
    GameDataManager* data = GameDataManager::Instance;
    GameManager* gm = GameManager::Instance;
    const int score = gm ? gm->score.GetInt() : 0;
    const bool rateDue = data && gm && RateDue(data->rate, data->rateCount, score, gm->bestScoreInit);
    if (rateDue) {
        // Counted before the prompt opens, so a showing counts whatever the player answers.
        data->SaveRateCount();
        RayCastOff();
        // The prompt starts the count-up when it closes; without one the count-up starts now.
        if (UIManager::Instance && UIManager::Instance->rateUI)
            UIExtension::ActivateUI(UIManager::Instance->rateUI, Opening::ByItself);
        else
            RayCastOn();
    } else {
        // Only reached without a prompt, so the two never come up together. ShowAdDelay runs even
        // if no interstitial hook is set.
        if (gm && gm->b_ShowAd) {
            if (EndScreenHooks::showInterstitialLong) EndScreenHooks::showInterstitialLong();
            gm->ShowAdDelay();
        }
        RayCastOn();
    }
    // Showing the button again is also what lets AdEvent pay on this new result.
    if (adBtn) adBtn->SetActive(true);
    if (adCollected) adCollected->SetActive(false);
    if (data) {
        SetText(coinTxt, data->gameData.coin.ToString());
        SetText(bestScoreTxt, data->gameData.bestScore.ToString());
    }
    // The count-up writes over this from its first step on.
    SetText(scoreTxt, "0");
}

void ResultUI::SetAdInput(bool on) {
    if (adIcon) adIcon->raycastTarget = on;
    if (adChoiceIcon) adChoiceIcon->raycastTarget = on;
    if (adHeadLine) adHeadLine->raycastTarget = on;
    if (adBody) adBody->raycastTarget = on;
    if (buttonTxt) buttonTxt->raycastTarget = on;
}

void ResultUI::RayCastOff() {
    SetAdInput(false);
}

void ResultUI::RayCastOn() {
    SetAdInput(true);
    Play("Score Count");
    GameManager* gm = GameManager::Instance;
    // Read before the game is cleared below.
    const int final = gm ? gm->score.GetInt() : 0;
    // Ends an earlier count-up first, so that two never write to the score label at once.
    Tweens::Kill(id());
    counting_ = true;
    // The getter and setter run long after this function returns, so they share the current value
    // through a counted pointer.
    auto shown = std::make_shared<int>(0);
    Tweens::To<int>([shown] { return *shown; },
                    [this, shown](int v) {
                        *shown = v;
                        SetText(scoreTxt, std::to_string(v));
                    },
                    final, kCountUpSeconds, id())
        .OnComplete([this] { counting_ = false; });
    // The tween already has its own copy of the final score, so clearing the game doesn't disturb
    // the count.
    if (gm) gm->ClearGame();
}

void ResultUI::Adbtn() {
    if (!EndScreenHooks::showRewardedAd) {
        LogWarning("no advertisement service: no coins for an advertisement");
        return;
    }
    // The screen is looked up when the reward arrives, since it may have been destroyed during the
    // advertisement.
    EndScreenHooks::showRewardedAd([] {
        if (ResultUI::Instance) ResultUI::Instance->AdEvent();
    });
}

void ResultUI::AdEvent() {
    // Once per result screen: a second reward (a late callback) pays nothing.
    if (adBtn && !adBtn->activeSelf()) return;
    if (GameDataManager* data = GameDataManager::Instance) {
        // The counter needs the totals on both sides of the payment: with 250 coins, Pay receives
        // 250 and 350. Without a counter or button the new total is simply written.
        const int before = data->gameData.coin.GetInt();
        data->AddItem(0, 0, kAdReward);
        if (coins && adBtn)
            coins->Pay(adBtn->transform().position(), before, data->gameData.coin.GetInt());
        else
            SetText(coinTxt, data->gameData.coin.ToString());
    }
    // Hiding the button closes the offer: the check at the top turns later rewards away.
    if (adBtn) adBtn->SetActive(false);
    if (adCollected) adCollected->SetActive(true);
}

void ResultUI::Record() {
    Play("Button Click");
    if (UIManager::Instance) UIExtension::ActivateUI(UIManager::Instance->recordUI);
    if (RecordUI::Instance) RecordUI::Instance->Init();
}

void ResultUI::Replay() {
    Play("Button Play");
    MusicOn();
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->resultUI);
    if (GameManager::Instance) GameManager::Instance->GameStart();
}

void ResultUI::Exit() {
    MusicOn();
    Play("Button Exit");
    if (UIManager* ui = UIManager::Instance) {
        UIExtension::DeactivateUI(ui->resultUI);
        UIExtension::ActivateUI(ui->titleUI);
    }
    if (TitleUI::Instance) TitleUI::Instance->Init();
}

void ResultUI::ShareBtn() {
    if (EndScreenHooks::shareText)
        EndScreenHooks::shareText();
    else
        LogWarning("no share service: nothing shared");
}

}  // namespace numivo
