// The number changer's picker (so far: the block it is handed).
#pragma once

#include "platform/object.h"

namespace numivo {

class Hexagon;

class NumberSelectUI : public Component {
public:
    static NumberSelectUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The block whose number the player is about to choose.
    void SelectHexagon(Hexagon* hexagon);
    Hexagon* target = nullptr;
};

}  // namespace numivo
