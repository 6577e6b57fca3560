// The launcher at the bottom of the play area (so far: the numbers it holds, where it stands and
// the flag that makes it ignore the touch in progress; aiming and drawing numbers come with it).
#pragma once

#include "platform/object.h"

namespace numivo {

class Shooter : public Component {
public:
    static Shooter* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    int currentNum = 0;
    int nextNum = 0;
    int numRange = 5;
    bool currentCoin = false;
    // Set by whatever takes the screen over during play: the touch in progress neither aims nor
    // launches.
    bool uiTouch = false;
    // Where shot blocks start.
    GameObject* launchPoint = nullptr;

    void Init();
    void Clear();
    void PrepareDot();
};

}  // namespace numivo
