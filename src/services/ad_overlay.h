// The local test network's full-screen advertisement: a screen that says plainly it is a test,
// counts down the seconds to watch, and closes with its button. It follows the network's state
// each frame (on real time, as the game's time stands still behind it); its texts are written
// again only when what they say changes (the kind, the whole seconds left, watched or not).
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

private:
    // What the texts last said: rewarded or not, watched or not, and the seconds shown (−1: none).
    struct Shown {
        bool rewarded = false;
        bool watched = false;
        int seconds = -1;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
};

}  // namespace numivo
