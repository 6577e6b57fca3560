// A broken block: a copy of the block's picture and number that the request throws up with a
// spin; gravity pulls it down off the board while it fades a little, and the request takes it
// back after 2 s. The number keeps its block's ink as it fades. Depends on the pools, the block
// inks, the UI graphics and the 2D bodies.
#pragma once

#include <cstddef>

#include "core/block_ink.h"
#include "core/recycler.h"

namespace numivo {

class Image;
class TextLabel;
class Rigidbody2D;

class BreakHexagon : public Recycler {
public:
    Image* m_Img = nullptr;
    TextLabel* m_Txt = nullptr;
    Rigidbody2D* m_rb = nullptr;

    void OnEnable() override;
    void Update() override;
    // Writes the number in its block's ink, faded as much as the piece is now.
    void SetInk(const BlockInk& ink);

    static constexpr float kLifeSeconds = 2.0f;
    // The number's size on a block of that many digits, as the blocks themselves draw it.
    static float FontSizeForDigits(std::size_t digits);

private:
    void SetAlpha(float a);
    float age_ = 0;
    float alpha_ = 1;
    std::size_t digits_ = 0;
    float outlineAlpha_ = -1;  // the number's outline alpha, read the first time it is needed
};

}  // namespace numivo
