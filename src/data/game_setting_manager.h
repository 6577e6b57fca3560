// The player's four switches (push messages, sound effects, music, vibration), loaded from the
// preference store when the component is created and stored as 1 (on) or 0 (off) each time the
// player flips one; a missing key reads as on, and only a stored 1 means on. Also the short gate
// that keeps haptic pulses from piling up: a pulse closes it, and a delayed call "CanVib" opens it
// again, so of two pulses asked for in quick succession the second is dropped.
//
// Depends on the engine's Component (delayed calls by name) and preference store, and on the push
// service through PushSwitch.
#pragma once

#include <string_view>

#include "platform/object.h"

namespace numivo {

class PushSwitch;

class GameSettingManager : public Component {
public:
    static GameSettingManager* Instance;

    static constexpr std::string_view PPKEY_PUSH = "push";
    static constexpr std::string_view PPKEY_SFX = "sfx";
    static constexpr std::string_view PPKEY_BGM = "bgm";
    static constexpr std::string_view PPKEY_VIB = "vib";

    bool push = true;
    bool sfx = true;
    bool bgm = true;
    bool vib = true;
    // A haptic pulse may be given now.
    bool canVib = true;

    // The push service, told about every change of `push`; set by the scene (may stay empty).
    PushSwitch* pushSwitch = nullptr;

    NUMIVO_CALLABLES();
    // Sets Instance and reads the switches; writes nothing.
    void Awake() override;
    void OnDestroy() override;

    // Toggles, despite the names: each flips its switch and stores the new value. The screens
    // redraw their toggles and apply the change to the sound outputs themselves.
    void SavePush();
    void SaveSfx();
    void SaveBgm();
    void SaveVib();

    // Closes the haptic gate for `time` seconds of game time.
    void Delay(float time);
    // Opens the haptic gate (the delayed call that ends Delay).
    void CanVib();

private:
    void Store(std::string_view key, bool on);
};

}  // namespace numivo
