// How a screen comes in. A screen the player opened with a tap takes input at once. A screen that
// opened by itself (the revive offer when the board reaches the line, a reward, a notice, a shop
// opened for lack of coins) holds its buttons back for its first half second while they fade and
// grow in, so that a tap meant for the board, or a second tap on the button that led here, never
// lands on one of them. Presses meanwhile are taken by the screen and do nothing.
//
// The hold runs on game time: a screen opened under a full-screen advertisement waits there and
// makes its entrance once the advertisement has closed.
//
// Depends on the engine layer only (canvas groups, buttons).
#pragma once

#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

class CanvasGroup;

class ScreenEntrance : public Component {
public:
    static constexpr float kHoldSeconds = 0.5f;
    // Buttons start this much smaller and this transparent, and reach their own size and look at
    // the end of the hold.
    static constexpr float kStartScale = 0.85f;
    static constexpr float kStartAlpha = 0.0f;

    // Holds the screen's buttons back for kHoldSeconds.
    void Hold();
    // Ends a hold at once (the player opened the screen again themselves).
    void Release();
    bool holding() const { return holding_; }

    void Update() override;
    void OnDisable() override;

private:
    void Apply(float progress);
    struct HeldButton {
        ObjectId object;  // its fade is a canvas group on it
        Vec3 scale;
    };
    CanvasGroup* group_ = nullptr;  // on the screen: no press reaches its buttons meanwhile
    std::vector<HeldButton> buttons_;
    float elapsed_ = 0;
    bool holding_ = false;
};

}  // namespace numivo
