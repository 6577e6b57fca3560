// The scene assembly's connections of the game controller's events to the layers above the
// board: sounds and haptics to the sound manager and the haptics wrapper, effects to the board's
// effects, the hammer to its animation, the screens' moments to the screens' answers. One place,
// one order: the order of the connections below is the order in which listeners run.
#pragma once

namespace numivo {

class GameManager;
class SoundManager;
class BoardEffects;
class HammerAnimation;
class GameScreens;

struct GameEventListeners {
    SoundManager* sound = nullptr;
    BoardEffects* effects = nullptr;
    HammerAnimation* hammer = nullptr;
    GameScreens* screens = nullptr;
};

// Connects every event of `game`; a listener that is missing is a programming error.
void ConnectGameEvents(GameManager& game, const GameEventListeners& to);

}  // namespace numivo
