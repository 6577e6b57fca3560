// The banner shown while an item is armed: it names the item, says what a tap on a block will do,
// and its close button ends item use.
#pragma once

#include <array>
#include <string>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class Image;
class TextLabel;

class ItemInfoUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static ItemInfoUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    Image* iconImg = nullptr;
    TextLabel* nameTxt = nullptr;
    TextLabel* infoTxt = nullptr;
    // [0] the colour hammer, [1] the number changer (sprite names).
    std::array<std::string, 2> iconImgs;

    void HammerSet();
    void NumberSet();
    // Ends item use: closes the picker and the banner and asks for a tap to resume play. Refused
    // while an item's effect is running.
    void Exit();
};

}  // namespace numivo
