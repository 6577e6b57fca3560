// A screen of the game: a scene object that is shown and hidden, never made at run time, with its
// own answer to the back key (and to a launch key and a gamepad's Start) while it is on top. Screens with a
// class of their own (the title, the shops, the pause screen, ...) derive from it and override BackKey; a
// screen without one (the tap-to-continue overlay, the daily prize's two small dialogs) carries a plain
// UIScreen, its back-key action set by the scene assembly. The screen registry keeps the open screens as
// these components, in the order they were opened; the names (the objects' names, "TitleUI") are for the
// headless runner's paths, the dump and the screens' own "where did I come from" checks.
//
// Depends on the engine layer's objects.
#pragma once

#include <functional>
#include <string>

#include "platform/object.h"

namespace numivo {

enum class Opening;

class UIScreen : public Component {
public:
    // What the back key does while this screen is on top: backAction when one is set, else
    // nothing (the intro, the boost offer, the reward screen and the tap to continue ignore it).
    virtual void BackKey() {
        if (backAction) backAction();
    }
    std::function<void()> backAction;
    // What a launch key (Space, Enter, a gamepad's A) does while this screen is on top:
    // confirmAction when one is set (the tap to continue takes it for its tap); false when the
    // screen has no use for it.
    virtual bool ConfirmKey() {
        if (!confirmAction) return false;
        confirmAction();
        return true;
    }
    std::function<void()> confirmAction;
    // What a gamepad's Start does while this screen is on top: nothing, but on the game screen.
    virtual void PauseKey() {}

    // The screen has just been opened (shown and put on top) or closed. A screen that opened by
    // itself holds its buttons back while they come in (ScreenEntrance); one the player opened
    // takes input at once. Screens with an entrance of their own extend these.
    virtual void Opened(Opening opening);
    virtual void Closed() {}

    const std::string& screenName() const { return gameObject()->name(); }
};

}  // namespace numivo
