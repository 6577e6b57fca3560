/*
 * Fades and grows a screen's buttons in while the screen takes no presses. Hold records each
 * button's id and full scale, and Update turns elapsed time into progress that Apply writes to the
 * buttons. Release ends the hold by applying the final state and letting presses through again.
 */
#include "ui/screen_entrance.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

void ScreenEntrance::Hold() {
    // A running hold is finished first, so the scales read below are the full ones: recording a
    // button while it stands at 0.85 would make it start at 0.7225 of its size.
    if (holding_) Release();
    group_ = gameObject()->GetOrAddComponent<CanvasGroup>();
    group_->interactable = false;
    std::vector<Button*> found;
    gameObject()->GetComponentsInChildren(found, true);
    buttons_.clear();
    for (Button* b : found) {
        GameObject* go = b->gameObject();
        go->GetOrAddComponent<CanvasGroup>();
        buttons_.push_back({go->id(), go->transform().localScale()});
    }
    elapsed_ = 0;
    holding_ = true;
    Apply(0);
}

void ScreenEntrance::Release() {
    if (!holding_) return;
    holding_ = false;
    Apply(1);
    if (group_) group_->interactable = true;
}

void ScreenEntrance::Update() {
    if (!holding_) return;
    elapsed_ += engine().time().deltaTime;
    float progress = std::min(1.0f, elapsed_ / kHoldSeconds);
    if (progress >= 1) {
        Release();
        return;
    }
    Apply(progress);
}

void ScreenEntrance::OnDisable() {
    // A screen closed during its entrance comes back whole.
    Release();
}

void ScreenEntrance::Apply(float progress) {
    const float alpha = kStartAlpha + (1 - kStartAlpha) * ApplyEase(Ease::OutQuad, progress);
    // OutBack overshoots 1 before settling, so the buttons briefly exceed their own scale.
    const float grow = kStartScale + (1 - kStartScale) * ApplyEase(Ease::OutBack, progress);
    for (const HeldButton& b : buttons_) {
        GameObject* go = engine().ResolveObject(b.object);
        if (!go) continue;
        if (auto* fade = go->GetComponent<CanvasGroup>()) fade->alpha = alpha;
        go->transform().SetLocalScale(b.scale * grow);
    }
}

}  // namespace numivo
