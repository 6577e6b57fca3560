#include "feedback/hammer_animation.h"

#include <cmath>

#include "core/hexagon.h"
#include "platform/animation.h"
#include "platform/log.h"

namespace numivo {

HammerAnimation* HammerAnimation::Instance = nullptr;

void HammerAnimation::Awake() {
    Instance = this;
}

void HammerAnimation::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void HammerAnimation::Start() {
    Subscribe();
}

void HammerAnimation::Subscribe() {
    if (subscribed_ || !hammer) return;
    subscribed_ = true;
    hammer->onComplete.AddListener([this](std::string_view name) { CompleteAnimation(name); });
}

void HammerAnimation::StartAnimation(Hexagon* hexagon, std::function<void()> callback) {
    if (!hammer) {
        // Without a rig the strike cannot show; the blocks still break.
        LogWarning("the hammer has no rig: breaking at once");
        if (callback) callback();
        return;
    }
    // A tap can come before the rig's first frame.
    Subscribe();
    GameObject* rig = hammer->gameObject();
    rig->SetActive(true);
    if (hexagon) {
        Vec3 at = hexagon->transform().position();
        transform().SetPosition({at.x, at.y, transform().position().z});
    } else {
        LogWarning("hammer strike without a block: it plays where it stands");
    }
    Vec3 s = rig->transform().localScale();
    float sx = std::fabs(s.x) > 0 ? std::fabs(s.x) : 1.0f;
    rig->transform().SetLocalScale({hexagon && hexagon->x > 2 ? -sx : sx, s.y, s.z});
    callback_ = std::move(callback);
    if (!hammer->Play(kClip, false)) {
        // No such clip: do not leave the player waiting for a strike that never ends.
        rig->SetActive(false);
        if (callback_) callback_();
    }
}

void HammerAnimation::CompleteAnimation(std::string_view name) {
    if (name != kClip) return;
    // Hidden before the callback runs, so a callback that strikes again shows its own strike.
    if (hammer) hammer->gameObject()->SetActive(false);
    if (callback_) {
        std::function<void()> call = callback_;  // stays stored until the next strike
        call();
    }
}

}  // namespace numivo
