#include "feedback/merge_effect.h"

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

void MergeEffect::OnEnable() {
    age_ = 0;
}

void MergeEffect::Move(Vec2 arrivePoint) {
    age_ = 0;
    Tweens::DoAnchorPos(gameObject(), arrivePoint, kSlideSeconds).OnComplete([this] { Recycle(); });
}

void MergeEffect::Update() {
    if (!m_Img) return;
    // Full strength for the first half of the slide, then it thins out to nothing as it arrives.
    age_ += engine().time().deltaTime;
    float t = Clamp01((age_ / kSlideSeconds - 0.45f) / 0.55f);
    m_Img->color.a = 1 - t * t;
}

}  // namespace numivo
