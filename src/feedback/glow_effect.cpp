/*
 * Derives the glow's alpha and scale from its age alone, so resetting the age restarts it.
 */
#include "feedback/glow_effect.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace numivo {

void GlowEffect::OnEnable() {
    age_ = 0;
    Pose();
}

void GlowEffect::Update() {
    age_ += engine().time().deltaTime;
    Pose();
}

void GlowEffect::Pose() {
    if (!glow) return;
    float t = Clamp01(age_ / kLifeSeconds);
    // Bursts on quickly, then swells out and fades.
    float in = Clamp01(t / 0.15f);
    // Alpha is full from 0.06 s to 0.14 s, then reaches zero at 0.4 s.
    float out = 1 - Clamp01((t - 0.35f) / 0.65f);
    glow->color.a = in * out;
    glow->transform().SetLocalScale(0.85f + 0.35f * t);
}

}  // namespace numivo
