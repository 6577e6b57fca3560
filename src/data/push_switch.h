// The one thing the settings need from the push-message service: being told that the player has
// switched push messages on or off. The service component implements it; the scene hands it to
// GameSettingManager.
#pragma once

namespace numivo {

class PushSwitch {
public:
    virtual ~PushSwitch() = default;
    virtual void ChangePush(bool push) = 0;
};

}  // namespace numivo
