// The caption of a combo: "COMBO" with the picture of its number for combos of 2 and 3, "NICE!"
// for 4 and "WONDERFUL!" for 5 and more. It rises over the block of the last combo merge while
// the request grows it (along a path the request keeps on the screen) and fades out just before it
// goes back to its pool. Depends on the pools and the UI images.
#pragma once

#include <array>
#include <string>

#include "core/recycler.h"

namespace numivo {

class Image;
class CanvasGroup;

class ComboTxtEffect : public Recycler {
public:
    GameObject* comboObj = nullptr;  // the word and the number picture
    Image* comboNum = nullptr;
    GameObject* nice = nullptr;
    GameObject* wonderful = nullptr;
    // The number pictures of combos 2, 3 and 4, by sprite name.
    std::array<std::string, 3> numSprite;
    // Fades the whole caption (optional).
    CanvasGroup* group = nullptr;
    // Holds the three captions (optional); it starts each caption centred on the effect.
    GameObject* content = nullptr;

    // Shows the caption of combo i (i >= 2).
    void ComboSet(int i);
    // The caption shown, whose rectangle is the caption's box; the effect itself without one.
    GameObject* Shown();

    void OnEnable() override;
    void Update() override;

    // The caption's life, as the request gives it.
    static constexpr float kLifeSeconds = 0.5f;

private:
    float age_ = 0;
};

}  // namespace numivo
