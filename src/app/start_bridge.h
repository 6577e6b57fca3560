// Starts play at launch until the title and boost screens exist: the first frame starts a game
// (the tutorial for a new player) with the music, and whenever a new game opens its boost offer
// the bridge presses its play button at once.
#pragma once

#include "platform/object.h"

namespace numivo {

class StartBridge : public Component {
public:
    void Start() override;
    void Update() override;

private:
    void Play();
};

}  // namespace numivo
