// Entrances and exits of the objects that are shown and hidden whole: the screens and dialogs,
// the tap-to-continue overlay, the advertisement. An object is shown and hidden at once, as far
// as the game is concerned (its activity, its input, everything that asks whether it is open);
// only its picture comes in and goes out:
//   a dialog (an object with a backdrop among its children): the backdrop fades in while the rest
//     grows from kDialogStartScale to its size with a slight overshoot, all in kEnterSeconds; on
//     leaving, the reverse in kExitSeconds;
//   a whole screen (no backdrop): it fades in over kEnterSeconds and out over kExitSeconds.
// A hidden object keeps being drawn while it leaves (its afterimage), taking no input. Nothing of
// the layout changes: a press during an entrance lands where the button is.
//
// The animation runs on unscaled time, so it plays the same under a paused game; a Transitioner
// on the object's root (made on first use) drives every transition under that root.
//
// Depends on the engine layer (objects, time).
#pragma once

#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

// How an object is presented while it comes in or goes out. It multiplies the subtree's opacity
// and scales its picture about `pivot` (world units); layout and hit tests ignore it.
class Presentation : public Component {
public:
    DrawRole drawRole() const override { return DrawRole::Presentation; }
    // A backdrop only fades; everything else of a dialog also grows.
    enum class Role { Content, Backdrop };
    Role role = Role::Content;
    float alpha = 1;
    float scale = 1;
    Vec2 pivot;
    // Drawn while its object is hidden: the object is leaving.
    bool afterimage = false;
};

namespace transition {

inline constexpr float kEnterSeconds = 0.24f;
inline constexpr float kBackdropSeconds = 0.2f;
inline constexpr float kExitSeconds = 0.16f;
inline constexpr float kDialogStartScale = 0.9f;

// Shows the object and plays its entrance (nothing to play when it is already shown and not
// leaving).
void Enter(GameObject* object);
// Hides the object and plays its exit.
void Exit(GameObject* object);
// Marks a child of a dialog as its backdrop.
void MarkBackdrop(GameObject* child);
// Whether the object is coming in or going out now.
bool Running(const GameObject* object);
// Ends the object's entrance or exit at once (the first screen of a start shows whole).
void Complete(const GameObject* object);

}  // namespace transition

class Transitioner : public Component {
public:
    void Update() override;
    void Begin(GameObject* object, bool entering);
    bool Running(const GameObject* object) const;
    void Complete(const GameObject* object);

private:
    struct Run {
        ObjectId object;
        bool entering = true;
        float elapsed = 0;
    };
    void Apply(GameObject* object, bool entering, float elapsed);
    void Finish(GameObject* object, bool entering);
    std::vector<Run> runs_;
};

}  // namespace numivo
