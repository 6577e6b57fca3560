#include "feedback/score_effect.h"

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace numivo {

void ScoreEffect::SetPoints(int points) {
    if (!m_Txt) return;
    m_Txt->text = "+ " + std::to_string(points);
    // A bold digit is a little over half the font size wide; a line of the font is 1.2 of it tall.
    constexpr float kCharWidth = 0.62f, kLineHeight = 1.2f;
    const float outline = 2 * m_Txt->outlineWidth;
    m_Txt->transform().SetSizeDelta(
        {kCharWidth * m_Txt->fontSize * static_cast<float>(m_Txt->text.size()) + outline,
         kLineHeight * m_Txt->fontSize + outline});
}

void ScoreEffect::OnEnable() {
    age_ = 0;
    SetFade(1);
}

void ScoreEffect::Update() {
    age_ += engine().time().deltaTime;
    float t = Clamp01((age_ / kLifeSeconds - 0.6f) / 0.4f);
    SetFade(1 - t);
}

// The dark outline goes faster than the letters, so the points fade out light instead of
// lingering as a grey shadow of the number.
void ScoreEffect::SetFade(float f) {
    if (!m_Txt) return;
    if (outlineAlpha_ < 0) outlineAlpha_ = m_Txt->outlineColor.a;
    m_Txt->color.a = f;
    m_Txt->outlineColor.a = outlineAlpha_ * f * f * f;
}

}  // namespace numivo
