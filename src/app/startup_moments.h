// The moments of a start the player sees, each told once, for both shells: the first picture on
// screen (the intro), the title first showing and its entrance played; and the end of the start,
// the intro gone (to the title, or straight into a new player's first game). The desktop shell
// tells them in its log (--log-startup), the web shell to the page (window.numivoTimes).
#pragma once

#include "platform/object.h"
#include "platform/transition.h"
#include "ui/ui_manager.h"

namespace numivo {

class StartupMoments {
public:
    // tell: called with "first_picture", "title_shown" and "title_in", once each; nullptr for none.
    using Tell = void (*)(const char* moment);
    explicit StartupMoments(Tell tell) : tell_(tell) {}

    // After every presented frame; true once, at the first frame after the intro has gone.
    bool FramePresented() {
        if (!firstPicture_) {
            firstPicture_ = true;
            Say("first_picture");
        }
        UIManager* ui = UIManager::Instance;
        if (!ui) return false;
        GameObject* title = ui->titleUI;
        if (title && title->activeInHierarchy() && !titleIn_) {
            if (!titleShown_) {
                titleShown_ = true;
                Say("title_shown");
            }
            if (!transition::Running(title)) {
                titleIn_ = true;
                Say("title_in");
            }
        }
        GameObject* intro = ui->introUI;
        if (startOver_ || !intro || intro->activeInHierarchy() || transition::Running(intro)) return false;
        startOver_ = true;
        return true;
    }

private:
    void Say(const char* moment) const {
        if (tell_) tell_(moment);
    }
    Tell tell_;
    bool firstPicture_ = false, titleShown_ = false, titleIn_ = false, startOver_ = false;
};

}  // namespace numivo
