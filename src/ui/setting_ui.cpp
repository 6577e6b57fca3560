/*
 * Handles the buttons of the settings screen, the rate prompt and the question about leaving the
 * game. Each switch changes its setting first and then redraws its button from the current flag.
 * The managers and hooks are optional, and a missing one only skips its own step. Leaving the
 * settings and choosing to stay in the game share one path back to the title, while the rate
 * prompt just closes.
 */
#include "ui/setting_ui.h"

#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "feedback/sound_manager.h"
#include "ui/result_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

SettingUI* SettingUI::Instance = nullptr;
RateUI* RateUI::Instance = nullptr;
ExitUI* ExitUI::Instance = nullptr;

namespace {

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

// Takes a pointer to member so that one helper reads whichever switch is asked for. Without a
// settings manager a switch reads as on.
bool On(bool GameSettingManager::*value) {
    GameSettingManager* s = GameSettingManager::Instance;
    return !s || s->*value;
}

void Open(const std::function<void(std::string_view)>& openURL, const std::string& page, const char* what) {
    if (page.empty()) {
        LogWarning(std::string("no ") + what + " page is configured");
        return;
    }
    if (openURL) openURL(page);
}

// TitleUI::Init comes last: it refreshes the coins and best score and marks the title as
// uncovered, which can hand on a waiting push message. Without a UIManager the current screen
// stays open.
void BackToTitle(GameObject* from) {
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    UIExtension::DeactivateUI(from);
    UIExtension::ActivateUI(ui->titleUI);
    if (TitleUI::Instance) TitleUI::Instance->Init();
}

}  // namespace

void SettingUI::Init() {
    if (UIManager::Instance) UIManager::Instance->MoveNativeAdPanel(gameObject());
    PushImageChange();
    SfxImageChange();
    BgmImageChange();
    VibImageChange();
}

void SettingUI::PushImageChange() {
    PauseUI::ApplyLook(pushBtn, pushImg, On(&GameSettingManager::push));
}
void SettingUI::SfxImageChange() {
    PauseUI::ApplyLook(sfxBtn, sfxImg, On(&GameSettingManager::sfx));
}
void SettingUI::BgmImageChange() {
    PauseUI::ApplyLook(bgmBtn, bgmImg, On(&GameSettingManager::bgm));
}
void SettingUI::VibImageChange() {
    PauseUI::ApplyLook(vibBtn, vibImg, On(&GameSettingManager::vib));
}

void SettingUI::Push() {
    Play("Button Click");
    GameSettingManager* s = GameSettingManager::Instance;
    if (s) s->SavePush();
    PushImageChange();
    // Must follow SavePush, because the flag is read afresh here and decides whether reminders are
    // scheduled again or only cancelled.
    if (resetReminders) resetReminders(On(&GameSettingManager::push));
}

void SettingUI::Sfx() {
    Play("Button Click");  // before the flip: switching effects off still clicks
    FlipSfx();
    SfxImageChange();
}

void SettingUI::Bgm() {
    Play("Button Click");
    FlipBgm();
    BgmImageChange();
}

void SettingUI::Vib() {
    Play("Button Click");
    FlipVib();
    VibImageChange();
}

void SettingUI::Privacy() {
    Play("Button Click");
    Open(openURL, privacyPage, "privacy policy");
}

void SettingUI::Eula() {
    Play("Button Click");
    Open(openURL, termsPage, "terms of service");
}

void SettingUI::Exit() {
    Play("Button Exit");
    BackToTitle(gameObject());
}

void RateUI::Rate() {
    Open(openURL, storeLink, "store");
    // Reached even when no store link is set, since Open then just logs and returns; the rating is
    // still saved and the prompt still closes.
    if (GameDataManager::Instance) GameDataManager::Instance->SaveRate();
    if (ResultUI::Instance) ResultUI::Instance->RayCastOn();
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->rateUI);
}

void RateUI::Exit() {
    if (ResultUI::Instance) ResultUI::Instance->RayCastOn();
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->rateUI);
}

void ExitUI::Stay() {
    Play("Button Exit");
    BackToTitle(gameObject());
}

void ExitUI::Exit() {
    // Leaves at once: the player's data is saved as it changes, nothing waits to be written.
    engine().RequestQuit();
}

}  // namespace numivo
