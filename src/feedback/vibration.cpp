/*
 * Init records whether a vibrator exists, and Vibrate checks that flag and then asks for the
 * current engine again, so a call with no engine does nothing.
 */
#include "feedback/vibration.h"

#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/os.h"

namespace numivo {

bool Vibration::s_Ready = false;

void Vibration::Init() {
    Engine* e = Engine::Current();
    s_Ready = e && e->os().HasVibrator();
}

bool Vibration::initialised() { return s_Ready; }
void Vibration::Reset() { s_Ready = false; }

void Vibration::Vibrate(long milliseconds) {
    if (!s_Ready) return;
    if (Engine* e = Engine::Current()) e->os().Vibrate(milliseconds);
}

void Vibration::Pulse() {
    GameSettingManager* settings = GameSettingManager::Instance;
    // Without settings no pulse is given, since both the switch and the gate live there.
    if (!settings || !settings->vib || !settings->canVib) return;
    Vibrate(10);
    settings->Delay(0.01f);
}

}  // namespace numivo
