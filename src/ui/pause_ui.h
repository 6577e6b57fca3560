// The pause menu: back to the title (keeping the game), play again, carry on, and the three
// switches (sound effects, music, vibration) whose pictures follow their settings.
#pragma once

#include <array>
#include <string>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class Image;
class Button;
struct Sprite;

// The sound, music and vibration switches of the pause and settings screens: each flips and
// stores its setting and applies it at once.
void FlipSfx();
void FlipBgm();
void FlipVib();

class PauseUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static PauseUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The looks of one switch: [0] normal when on, [1] pressed when on, [2] normal when off,
    // [3] pressed when off (sprite names).
    using ToggleLooks = std::array<std::string, 4>;

    Button* sfxBtn = nullptr;
    Button* bgmBtn = nullptr;
    Button* vibBtn = nullptr;
    ToggleLooks sfxImg, bgmImg, vibImg;
    Button* homeBtn = nullptr;
    // [0] the home button's picture, [1] its pressed picture.
    std::array<std::string, 2> homeSprite;

    void Init();
    void Sfx();
    void Bgm();
    void Vib();
    void Home();
    void Replay();
    void Exit();

    void SfxImageChange();
    void BgmImageChange();
    void VibImageChange();

    // Shows a switch's value: the on pictures (normal, pressed) or the off ones.
    static void ApplyLook(Button* button, const ToggleLooks& looks, bool on);
};

}  // namespace numivo
