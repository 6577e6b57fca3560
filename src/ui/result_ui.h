// The result screen at the end of a game (so far: the entry the game controller opens it with).
#pragma once

#include "platform/object.h"

namespace numivo {

class Hexagon;

class ResultUI : public Component {
public:
    static ResultUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    void Init();
    int openings = 0;
};

}  // namespace numivo
