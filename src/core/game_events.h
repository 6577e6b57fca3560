// What a game tells the layers above the board, without knowing who listens: its sounds and
// haptic pulses, the effects it asks for (feedback/ makes them), and the moments the screens
// answer (a game starting, the score, the milestones, the end, the tap to continue). The game
// controller owns one set; the blocks raise theirs through it. The scene assembly (src/app)
// connects the listeners once, in a fixed order; each signal is raised at the very point of the
// game's sequence where the effect used to be called, so the order of effects is the game's own.
// Depends on the engine layer (signals, objects, maths) and the game's types.
#pragma once

#include <functional>

#include "core/game_types.h"
#include "platform/math.h"
#include "platform/signal.h"

namespace numivo {

class GameObject;
class Hexagon;

struct GameEvents {
    // ---- sounds and haptics
    // A sound effect, by the game's sound names ("Merge", "Block"), and the number it is about: the
    // merged number for "Merge" (its sound rises with it), 0 for the others.
    Signal<const char*, int> soundEffect;
    Signal<> hapticPulse;             // one pulse, felt where vibration is on and allowed
    Signal<float> musicPitch;         // 1.5 while the board is in danger, 1 otherwise
    Signal<> musicStop;               // the game is over

    // ---- effects, each at a block (or a point) of the board
    Signal<GameObject*, MergeCheck, int> mergeEffect;  // at the absorbing block, towards the absorbed one
    Signal<GameObject*> comboEffect;
    Signal<GameObject*> comboEffect2;
    Signal<GameObject*, int> boomEffect;      // a block broken, by its number
    Signal<GameObject*, int> comboTxtEffect;  // the combo count
    Signal<GameObject*, int> scoreEffect;     // the points made
    Signal<Vec3> coinEffect;                  // a coin flying from there to the counter
    Signal<GameObject*> glowEffect;
    Signal<GameObject*, int, int> breakHexagon;  // a broken block's flying piece: num, shown value
    // The hammer comes down on a block; `done` runs when its animation ends.
    Signal<Hexagon*, const std::function<void()>&> hammerStrike;

    // ---- the screens' moments
    Signal<> gameScreenOpens;        // a game starts: the title gives way to the game screen
    Signal<> boostOffered;           // a new game waits on its boost offer
    Signal<> hudRefreshes;           // the head-up display takes the game that starts
    Signal<int, bool> scoreChanged;  // the score before, and whether it is above the best now
    Signal<> countersChanged;        // the coins and items on the head-up display
    Signal<> reviveOffered;          // the game is lost: the revive offer opens
    Signal<> resultShown;            // the game is over: the result screen opens
    Signal<> tapToContinue;          // the game waits behind the tap-to-continue overlay
    Signal<> itemsUsedUp;            // the last item of the armed kind is used: its banner gives way
    Signal<> bestScoreReward;        // the reward screen opens on a new best score
    // The reward screen opens on a new largest number (or shows it on the screen already open,
    // after the best score's reward).
    Signal<int> collectionReward;
    Signal<Hexagon*> numberChangeAsked;  // a block tapped with the number changer armed
};

}  // namespace numivo
