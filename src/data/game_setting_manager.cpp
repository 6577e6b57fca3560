/*
 * Each switch lives in a field and in the preference store. Awake fills the fields from the store,
 * and a Save call flips its field first and then writes the new state through Store, so the two
 * agree afterwards. The vibration gate is kept in memory alone and starts open.
 */
#include "data/game_setting_manager.h"

#include "data/push_switch.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace numivo {

GameSettingManager* GameSettingManager::Instance = nullptr;

const CallTable& GameSettingManager::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(GameSettingManager, CanVib)});
    return table;
}

void GameSettingManager::Awake() {
    Instance = this;
    canVib = true;
    PreferenceStore& store = engine().prefs();
    push = store.GetInt(PPKEY_PUSH, 1) == 1;
    sfx = store.GetInt(PPKEY_SFX, 1) == 1;
    bgm = store.GetInt(PPKEY_BGM, 1) == 1;
    vib = store.GetInt(PPKEY_VIB, 1) == 1;
}

void GameSettingManager::OnDestroy() {
    // A newer component may have set Instance in its own Awake before this one goes; its pointer
    // must survive.
    if (Instance == this) Instance = nullptr;
}

void GameSettingManager::Store(std::string_view key, bool on) {
    engine().prefs().SetInt(key, on ? 1 : 0);
}

void GameSettingManager::SavePush() {
    push = !push;
    Store(PPKEY_PUSH, push);
    if (pushSwitch) pushSwitch->ChangePush(push);
}

void GameSettingManager::SaveSfx() {
    sfx = !sfx;
    Store(PPKEY_SFX, sfx);
}

void GameSettingManager::SaveBgm() {
    bgm = !bgm;
    Store(PPKEY_BGM, bgm);
}

void GameSettingManager::SaveVib() {
    vib = !vib;
    Store(PPKEY_VIB, vib);
}

void GameSettingManager::Delay(float time) {
    canVib = false;
    // The gate stays shut for the whole of the latest delay, not until an earlier one ends.
    CancelInvoke("CanVib");
    Invoke("CanVib", time);
}

void GameSettingManager::CanVib() {
    canVib = true;
}

}  // namespace numivo
