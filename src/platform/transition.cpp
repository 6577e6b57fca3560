/*
 * Switches an object's activity at once, then animates only its picture through Presentation
 * components. Enter and Exit hand the object to the Transitioner on its topmost ancestor, which
 * keeps one run per object, keyed by id. Each Update adds unscaled time to the runs, and Apply
 * turns elapsed time into alpha, scale and pivot. When a run ends, Finish puts the neutral values
 * back.
 */
#include "platform/transition.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/tween.h"

namespace numivo {

namespace {

GameObject* RootOf(GameObject* go) {
    while (go->parent()) go = go->parent();
    return go;
}

Transitioner* TransitionerFor(GameObject* object) {
    return RootOf(object)->GetOrAddComponent<Transitioner>();
}

float Progress(float elapsed, float seconds) {
    return std::clamp(elapsed / seconds, 0.0f, 1.0f);
}

// Looks at direct children only, so a backdrop has to be marked before the transition begins.
bool IsDialog(const GameObject* object) {
    for (GameObject* child : object->children())
        if (auto* p = child->GetComponent<Presentation>(); p && p->role == Presentation::Role::Backdrop)
            return true;
    return false;
}

float Duration(bool entering) {
    return entering ? transition::kEnterSeconds : transition::kExitSeconds;
}

}  // namespace

namespace transition {

void Enter(GameObject* object) {
    if (!object) return;
    // Read before SetActive(true): a run on an inactive object means it is leaving, and activation
    // would erase that difference.
    const bool leaving = Running(object) && !object->activeSelf();
    const bool shown = object->activeSelf();
    object->SetActive(true);
    if ((shown && !leaving) || !object->parent()) return;
    Transitioner* t = TransitionerFor(object);
    t->Begin(object, true);
}

void Exit(GameObject* object) {
    if (!object || !object->activeSelf()) return;
    object->SetActive(false);
    // An object whose parent is hidden leaves no picture behind.
    if (!object->parent() || !object->parent()->activeInHierarchy()) return;
    TransitionerFor(object)->Begin(object, false);
}

void MarkBackdrop(GameObject* child) {
    if (child) child->GetOrAddComponent<Presentation>()->role = Presentation::Role::Backdrop;
}

namespace {
// Unlike TransitionerFor, this creates nothing, so asking about an object never adds a component
// to its root.
Transitioner* ExistingTransitionerFor(const GameObject* object) {
    const GameObject* root = object;
    while (root->parent()) root = root->parent();
    return root->GetComponent<Transitioner>();
}
}  // namespace

bool Running(const GameObject* object) {
    Transitioner* t = object ? ExistingTransitionerFor(object) : nullptr;
    return t && t->Running(object);
}

void Complete(const GameObject* object) {
    if (Transitioner* t = object ? ExistingTransitionerFor(object) : nullptr) t->Complete(object);
}

}  // namespace transition

void Transitioner::Begin(GameObject* object, bool entering) {
    // Dropping the earlier run keeps one per object; a reversal therefore starts again from
    // elapsed 0.
    runs_.erase(
        std::remove_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.object == object->id(); }),
        runs_.end());
    runs_.push_back({object->id(), entering, 0});
    // Applied now rather than at the next Update, so an entrance does not flash at full opacity
    // and an exit has its afterimage set.
    Apply(object, entering, 0);
}

bool Transitioner::Running(const GameObject* object) const {
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.object == object->id(); });
}

void Transitioner::Complete(const GameObject* object) {
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
        if (it->object != object->id()) continue;
        if (GameObject* go = engine().ResolveObject(it->object)) Finish(go, it->entering);
        // The erase invalidates the iterator, hence the immediate return.
        runs_.erase(it);
        return;
    }
}

void Transitioner::Update() {
    const float dt = engine().time().unscaledDeltaTime;
    // Finishing a run may begin none, but walk by index all the same.
    for (std::size_t i = 0; i < runs_.size();) {
        Run& run = runs_[i];
        GameObject* object = engine().ResolveObject(run.object);
        // Shown or hidden directly meanwhile: the object is simply as it was asked to be.
        const bool overtaken = object && object->activeSelf() != run.entering;
        run.elapsed += dt;
        if (!object || overtaken || run.elapsed >= Duration(run.entering)) {
            if (object) Finish(object, run.entering);
            // The next run slides into slot i, so the index stays put.
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Apply(object, run.entering, run.elapsed);
        ++i;
    }
}

void Transitioner::Apply(GameObject* object, bool entering, float elapsed) {
    using transition::kDialogStartScale;
    float backdrop, content, scale;
    if (entering) {
        backdrop = ApplyEase(Ease::OutQuad, Progress(elapsed, transition::kBackdropSeconds));
        // The content is opaque after 0.24 × 0.6 = 0.144 s, before the backdrop (0.2 s) and the
        // growth (0.24 s) are done.
        content = ApplyEase(Ease::OutQuad, Progress(elapsed, transition::kEnterSeconds * 0.6f));
        scale =
            kDialogStartScale +
            (1 - kDialogStartScale) * ApplyEase(Ease::OutBack, Progress(elapsed, transition::kEnterSeconds));
    } else {
        const float p = Progress(elapsed, transition::kExitSeconds);
        // Halfway out, at 0.08 s, p is 0.5, InQuad gives 0.25 and the alpha is 0.75.
        backdrop = content = 1 - ApplyEase(Ease::InQuad, p);
        scale = 1 - (1 - kDialogStartScale) * ApplyEase(Ease::InBack, p);
    }
    auto* own = object->GetOrAddComponent<Presentation>();
    own->afterimage = !entering;
    if (!IsDialog(object)) {
        own->alpha =
            entering ? ApplyEase(Ease::OutQuad, Progress(elapsed, transition::kEnterSeconds)) : backdrop;
        return;
    }
    // The object's alpha multiplies its whole subtree, so it stays 1 while the children fade
    // separately.
    own->alpha = 1;
    const Rect r = object->transform().rect();
    // All children share the dialog's centre as pivot, so they scale as one picture instead of
    // each about its own middle.
    const Vec2 pivot = object->transform().LocalToWorld().Apply(r.Center());
    for (GameObject* child : object->children()) {
        auto* p = child->GetOrAddComponent<Presentation>();
        if (p->role == Presentation::Role::Backdrop) {
            p->alpha = backdrop;
            continue;
        }
        p->alpha = content;
        p->scale = scale;
        p->pivot = pivot;
    }
}

// Role is left alone, since IsDialog needs the backdrop mark at the next transition. Children
// without a Presentation are skipped.
void Transitioner::Finish(GameObject* object, bool /*entering*/) {
    auto reset = [](Presentation* p) {
        if (!p) return;
        p->alpha = 1;
        p->scale = 1;
        p->afterimage = false;
    };
    reset(object->GetComponent<Presentation>());
    for (GameObject* child : object->children()) reset(child->GetComponent<Presentation>());
}

}  // namespace numivo
