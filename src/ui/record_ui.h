// The player's statistics: coins, best score, games played and how many of each large block
// (1024 up to 524288) were ever made.
#pragma once

#include <array>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class TextLabel;

class RecordUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    static RecordUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    TextLabel* coinTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    TextLabel* playTxt = nullptr;
    std::array<TextLabel*, 10> collectionTxt{};

    void Init();
    void ShareBtn();
    void Exit();
};

}  // namespace numivo
