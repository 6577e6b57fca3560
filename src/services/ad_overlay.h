// The local test network's full-screen advertisement: a screen that says plainly it is a test,
// counts down the seconds to watch, and closes with its button. It follows the network's state
// each frame (on real time, as the game's time stands still behind it).
#pragma once

#include "platform/object.h"

namespace numivo {

class LocalAdNetwork;
class TextLabel;

class AdOverlay : public Component {
public:
    LocalAdNetwork* network = nullptr;  // owned by the advertising component
    GameObject* screen = nullptr;
    TextLabel* kindText = nullptr;
    TextLabel* countdownText = nullptr;

    void Update() override;
    // The close button.
    void Close();
};

}  // namespace numivo
