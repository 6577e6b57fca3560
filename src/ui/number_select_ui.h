// The number changer's picker: four numbers to turn the chosen block into, shown just below it.
// After a choice the block pulses into its new number and runs its merge chain; half a second
// later the picker closes and the blocks are armed for the next change, or item use ends when
// the last changer is spent.
#pragma once

#include <array>

#include "platform/object.h"
#include "ui/ui_screen.h"

namespace numivo {

class Hexagon;

class NumberSelectUI : public UIScreen {
public:
    void BackKey() override { Exit(); }
    NUMIVO_CALLABLES();
    static NumberSelectUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The exponents offered for a block of exponent e, in button order: up to 16 the four
    // smallest of 2..32 other than the block's own, from 32 up the four just below it.
    static std::array<int, 4> OfferedExponents(int e);

    GameObject* selectImg = nullptr;         // the highlight over the chosen block
    std::array<GameObject*, 4> changeBtn{};  // each with an Image, and its label as first child
    Hexagon* target = nullptr;               // the block being changed

    // Places and fills the picker for the block the player tapped.
    void SelectHexagon(Hexagon* hexagon);
    // Turns the block into the number of button i (0..3).
    void SelectNumber(int i);
    void Delay();
    // Closes the picker; the banner stays and the blocks stay armed.
    void Exit();

    const std::array<int, 4>& offered() const { return numList; }

private:
    int num = 0;
    int showNum = 0;
    std::array<int, 4> numList{};
};

}  // namespace numivo
