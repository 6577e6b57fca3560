// The settings screen (push messages, sound, music and vibration switches, the policy and terms
// pages), the rate prompt at the end of a good game and the leave-the-game question.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/object.h"
#include "ui/pause_ui.h"
#include "ui/ui_screen.h"

namespace numivo {

class Button;

class SettingUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static SettingUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    Button* pushBtn = nullptr;
    Button* sfxBtn = nullptr;
    Button* bgmBtn = nullptr;
    Button* vibBtn = nullptr;
    // Each: on, on pressed, off, off pressed.
    PauseUI::ToggleLooks pushImg, sfxImg, bgmImg, vibImg;
    std::string privacyPage, termsPage;
    // Cancels every reminder and, with push on, schedules them afresh (set by the reminders).
    std::function<void(bool pushOn)> resetReminders;
    // Opens a page in the system browser.
    std::function<void(std::string_view)> openURL;

    void Init();
    void PushImageChange();
    void SfxImageChange();
    void BgmImageChange();
    void VibImageChange();
    void Push();
    void Sfx();
    void Bgm();
    void Vib();
    void Privacy();
    void Eula();
    void Exit();
};

class RateUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static RateUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    std::string storeLink;
    std::function<void(std::string_view)> openURL;

    void Rate();
    void Exit();
};

class ExitUI : public UIScreen {
public:
    void BackKey() override { Stay(); }
    static ExitUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    void Stay();
    void Exit();
};

}  // namespace numivo
