#include "feedback/break_hexagon.h"

#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/ui.h"

namespace numivo {

float BreakHexagon::FontSizeForDigits(std::size_t digits) {
    static constexpr float sizes[] = {52, 52, 52, 46, 38, 31, 27, 23};
    return sizes[digits < 7 ? digits : 7];
}

void BreakHexagon::OnEnable() {
    age_ = 0;
    SetAlpha(1);
}

void BreakHexagon::Update() {
    // The request writes the number after taking the piece; long numbers shrink to fit as they
    // do on the blocks.
    if (m_Txt && m_Txt->text.size() != digits_) {
        digits_ = m_Txt->text.size();
        m_Txt->fontSize = FontSizeForDigits(digits_);
    }
    age_ += engine().time().deltaTime;
    // Solid while it flies up and turns over; thins out as it falls away.
    float t = Clamp01((age_ - 0.35f) / 1.0f);
    SetAlpha(1 - 0.65f * t);
}

void BreakHexagon::SetInk(const BlockInk& ink) {
    ApplyInk(m_Txt, ink);
    outlineAlpha_ = ink.outline.a;
    SetAlpha(alpha_);
}

void BreakHexagon::SetAlpha(float a) {
    alpha_ = a;
    if (m_Img) m_Img->color.a = a;
    if (!m_Txt) return;
    if (outlineAlpha_ < 0) outlineAlpha_ = m_Txt->outlineColor.a;
    m_Txt->color.a = a;
    m_Txt->outlineColor.a = outlineAlpha_ * a;
}

}  // namespace numivo
