// The launcher as the rest of the game sees it (its port: the one piece of it they may hold): the shot
// numbers it holds (the current one, the next one and the range they are drawn from, which a saved game
// keeps), whether the touch in progress (or a key's press) belongs to the interface, and what a game asks of
// it when it starts, is cleared and lays out. The launcher itself (aiming, the swept trajectory, the dotted
// line) is launcher/ Shooter; the game controller, the saving of a game and the screens need only this.
// Depends on the engine layer's objects.
#pragma once

#include "platform/object.h"

namespace numivo {

class LauncherPort : public Component {
public:
    // ---- shot numbers (exponents: a block shows 2^(num + 1))
    int numRange = 5;
    int currentNum = 0;
    int nextNum = -1;  // -1: none drawn yet
    // The touch in progress (or the next one, when no finger is down) belongs to the interface and
    // neither aims nor launches until it ends.
    bool uiTouch = false;
    // The frame whose launch key (Space, Enter, the pad's A) went to the interface, the tap to
    // continue: that press neither aims nor launches.
    long long uiKeyFrame = -1;

    // Makes the aim line's dots (once, when the board is laid out).
    virtual void PrepareDot() = 0;
    // Forgets the numbers of the game that ended.
    virtual void Clear() = 0;
    // Draws the numbers a new or resumed game is missing and shows them.
    virtual void Init() = 0;
    // Draws a new current and next number.
    virtual void SetHexagon() = 0;
};

}  // namespace numivo
