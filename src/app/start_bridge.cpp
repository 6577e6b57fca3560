/*
 * Starts the game and its music once, then checks at each update whether the boost panel is active
 * and presses play if so; a missing singleton skips only its own step.
 */
#include "app/start_bridge.h"

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "shooter/sound_manager.h"
#include "ui/boost_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

void StartBridge::Start() {
    if (GameManager::Instance) GameManager::Instance->GameStart();
    if (SoundManager::Instance) SoundManager::Instance->BgmPlay();
}

void StartBridge::Update() {
    UIManager* ui = UIManager::Instance;
    if (ui && ui->boostUI && ui->boostUI->activeSelf()) Play();
}

void StartBridge::Play() {
    if (BoostUI::Instance) BoostUI::Instance->Play();
}

}  // namespace numivo
