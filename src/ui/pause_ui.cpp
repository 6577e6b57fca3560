/*
 * Runs the pause menu's buttons. A tap on a switch plays the click, saves the flipped setting,
 * tells the sound manager where sound is concerned, and then redraws the button from the stored
 * setting, so the picture follows the data and not the tap. Home, Replay and Exit each take the
 * pause screen down and hand control to the title, a new game or the continue screen. Managers
 * that don't exist are skipped.
 */
#include "ui/pause_ui.h"

#include "core/game_manager.h"
#include "data/game_setting_manager.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "core/sequence_manager.h"
#include "feedback/sound_manager.h"
#include "ui/result_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

PauseUI* PauseUI::Instance = nullptr;

namespace {

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

// An empty name gives null without asking the library.
const Sprite* Look(const std::string& name) {
    return name.empty() ? nullptr : SpriteLibrary::Instance().Get(name);
}

}  // namespace

void PauseUI::ApplyLook(Button* button, const ToggleLooks& looks, bool on) {
    if (!button) return;
    // On picks entries 0 and 1 of the looks, off picks 2 and 3.
    const Sprite* normal = Look(looks[on ? 0 : 2]);
    const Sprite* pressed = Look(looks[on ? 1 : 3]);
    // Only the two pictures change; the button's other looks stay as the scene set them.
    button->normalSprite = normal;
    button->pressedSprite = pressed;
    // The picture on screen has to be swapped here too. A button still held down gets its pressed
    // picture, or the normal one if it has none.
    if (button->targetGraphic)
        button->targetGraphic->sprite = button->pressed() && pressed ? pressed : normal;
}

void PauseUI::Init() {
    if (homeBtn) {
        const Sprite* normal = Look(homeSprite[0]);
        homeBtn->normalSprite = normal;
        homeBtn->pressedSprite = Look(homeSprite[1]);
        if (homeBtn->targetGraphic) homeBtn->targetGraphic->sprite = normal;
    }
    SfxImageChange();
    BgmImageChange();
    VibImageChange();
}

void PauseUI::SfxImageChange() {
    GameSettingManager* s = GameSettingManager::Instance;
    // With no settings manager the switch is drawn as on; the other two do the same.
    ApplyLook(sfxBtn, sfxImg, !s || s->sfx);
}

void PauseUI::BgmImageChange() {
    GameSettingManager* s = GameSettingManager::Instance;
    ApplyLook(bgmBtn, bgmImg, !s || s->bgm);
}

void PauseUI::VibImageChange() {
    GameSettingManager* s = GameSettingManager::Instance;
    ApplyLook(vibBtn, vibImg, !s || s->vib);
}

void FlipSfx() {
    if (GameSettingManager::Instance) GameSettingManager::Instance->SaveSfx();
    if (SoundManager::Instance) SoundManager::Instance->SfxOnOff();
}

void FlipBgm() {
    if (GameSettingManager::Instance) GameSettingManager::Instance->SaveBgm();
    if (SoundManager::Instance) SoundManager::Instance->BgmOnOff();
}

// Vibration has no manager to notify here, so saving the setting is the whole job.
void FlipVib() {
    if (GameSettingManager::Instance) GameSettingManager::Instance->SaveVib();
}

void PauseUI::Sfx() {
    Play("Button Click");  // before the flip: switching effects off still clicks
    FlipSfx();
    SfxImageChange();
}

void PauseUI::Bgm() {
    Play("Button Click");
    FlipBgm();
    BgmImageChange();
}

void PauseUI::Vib() {
    Play("Button Click");
    FlipVib();
    VibImageChange();
}

void PauseUI::Home() {
    Play("Button Exit");
    if (SoundManager::Instance) {
        // Music goes back to normal pitch before it plays for the title.
        SoundManager::Instance->BgmPitch(1);
        SoundManager::Instance->BgmPlay();
    }
    // The game stays paused in memory; the saved copy is what the next play resumes.
    if (GameManager::Instance) GameManager::Instance->SaveProgress();
    if (UIManager* ui = UIManager::Instance) {
        UIExtension::DeactivateUI(ui->gameUI);
        UIExtension::DeactivateUI(ui->pauseUI);
        UIExtension::ActivateUI(ui->titleUI);
    }
    if (TitleUI::Instance) TitleUI::Instance->Init();
    if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->KillAllSequence();
}

void PauseUI::Replay() {
    Play("Button Play");
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->pauseUI);
    if (GameManager::Instance) GameManager::Instance->RetryGame();
}

// Play isn't resumed here: the continue screen is put up over the game.
void PauseUI::Exit() {
    Play("Button Exit");
    if (UIManager* ui = UIManager::Instance) {
        UIExtension::DeactivateUI(ui->pauseUI);
        UIExtension::ActivateUI(ui->continueUI);
    }
}

}  // namespace numivo
