// The support panel: when no mail program takes the title's support mail, the panel shows the
// support address and the mail's text, and puts the text on the clipboard, so the player can
// write from any mail service. Its one button and the back key close it.
#pragma once

#include <functional>
#include <string>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class TextLabel;

class SupportUI : public UIScreen {
public:
    void BackKey() override { Close(); }
    static SupportUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    TextLabel* addressTxt = nullptr;
    TextLabel* mailTxt = nullptr;
    TextLabel* noteTxt = nullptr;
    // Set at start-up: puts text on the system clipboard, false where it could not.
    std::function<bool(const std::string&)> copyText;

    // Fills the panel (the caller has opened it) and copies the mail's text.
    void Init(const std::string& address, const std::string& mailText);
    void Close();
};

}  // namespace numivo
