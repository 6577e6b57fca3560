// A broken block: a copy of the block's picture and number that the request throws up with a
// spin; gravity pulls it down off the board while it fades a little, and the request takes it
// back after 2 s. Depends on the pools, the UI graphics and the 2D bodies.
#pragma once

#include <cstddef>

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

    static constexpr float kLifeSeconds = 2.0f;
    // The number's size on a block of that many digits, as the blocks themselves draw it.
    static float FontSizeForDigits(std::size_t digits);

private:
    void SetAlpha(float a);
    float age_ = 0;
    std::size_t digits_ = 0;
    float outlineAlpha_ = -1;  // the number's outline alpha, read the first time it is needed
};

}  // namespace numivo
