#include "feedback/score_effect.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace numivo {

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
