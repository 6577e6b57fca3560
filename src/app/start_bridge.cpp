#include "app/start_bridge.h"

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "shooter/sound_manager.h"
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
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    gm->m_State = GameState::FIRSTSHOOT;
    UIExtension::DeactivateUI(UIManager::Instance->boostUI);
    if (GameDataManager* data = GameDataManager::Instance) {
        data->recordData.play += 1;
        data->SaveRecordData();
    }
    if (gm->touchImage) gm->touchImage->SetActive(true);
}

}  // namespace numivo
