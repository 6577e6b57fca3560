// The boost offer before a game (so far: the entry the game controller opens it with).
#pragma once

#include "platform/object.h"

namespace numivo {

class Hexagon;

class BoostUI : public Component {
public:
    static BoostUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // Fills the screen each time it opens.
    void Init();
    int openings = 0;
};

}  // namespace numivo
