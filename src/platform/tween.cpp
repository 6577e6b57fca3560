// The tween engine (tween.h), in files of one concept each: tween_easing (the curves), tween_node.h
// (what the pool keeps of a tween or sequence), tween_pool (nodes made, reused and freed, queries
// and kills), tween_playback (the clock: delays, loops, callbacks, values), tween_sequence (the
// timelines), tween_handle (what a handle asks). Here, the Tweens facade over the current engine's
// objects. Depends on engine.h (the current engine), object.h and ui.h (the properties the facade
// drives).
//
// Every tween and sequence is a Node in a pool that is never shrunk; a handle names a node by
// {index, generation}. A killed node gets a new generation at once (so handles go stale at once)
// but keeps its memory, callbacks included, until no callback can still be running on it: the
// tween phase and the public calls that run callbacks hold a BusyScope, and the last scope to
// close frees what was killed meanwhile. Steady frames therefore allocate nothing: nodes are
// reused, callbacks are swapped out and back rather than copied, lists are compacted in place.
#include "platform/tween.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace numivo {

TweenManager* Tweens::Manager() {
    Engine* e = Engine::Current();
    if (!e) LogError("tween: there is no current engine; no tween made");
    return e ? &e->tweens() : nullptr;
}

namespace {

bool Present(const void* p, const char* what) {
    if (p) return true;
    LogError(std::string("tween: ") + what + " is null; no tween made");
    return false;
}

}  // namespace

// The object's own engine, which is the one its id resolves in.
Tween Tweens::DoMove(GameObject* object, Vec3 worldEnd, float duration) {
    if (!Present(object, "DoMove's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<Vec3>(
        [t] { return t->position(); }, [t](Vec3 v) { t->SetPosition(v); }, worldEnd, duration, object->id());
}

Tween Tweens::DoLocalMove(GameObject* object, Vec3 localEnd, float duration) {
    if (!Present(object, "DoLocalMove's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<Vec3>([t] { return t->localPosition(); },
                                              [t](Vec3 v) { t->SetLocalPosition(v); }, localEnd, duration,
                                              object->id());
}

Tween Tweens::DoAnchorPos(GameObject* object, Vec2 end, float duration) {
    if (!Present(object, "DoAnchorPos's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<Vec2>([t] { return t->anchoredPosition(); },
                                              [t](Vec2 v) { t->SetAnchoredPosition(v); }, end, duration,
                                              object->id());
}

Tween Tweens::DoSizeDelta(GameObject* object, Vec2 end, float duration) {
    if (!Present(object, "DoSizeDelta's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<Vec2>(
        [t] { return t->sizeDelta(); }, [t](Vec2 v) { t->SetSizeDelta(v); }, end, duration, object->id());
}

Tween Tweens::DoScale(GameObject* object, float end, float duration) {
    return DoScale(object, Vec3{end, end, end}, duration);
}

Tween Tweens::DoScale(GameObject* object, Vec3 end, float duration) {
    if (!Present(object, "DoScale's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<Vec3>(
        [t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, end, duration, object->id());
}

Tween Tweens::DoRotateZ(GameObject* object, float endDegrees, float duration) {
    if (!Present(object, "DoRotateZ's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().To<float>([t] { return t->localRotation(); },
                                               [t](float v) { t->SetLocalRotation(v); }, endDegrees, duration,
                                               object->id());
}

Tween Tweens::DoColor(Graphic* graphic, Color end, float duration) {
    if (!Present(graphic, "DoColor's graphic")) return {};
    return graphic->engine().tweens().To<Color>([graphic] { return graphic->color; },
                                                [graphic](Color c) { graphic->color = c; }, end, duration,
                                                graphic->id());
}

Tween Tweens::DoFade(Graphic* graphic, float endAlpha, float duration) {
    if (!Present(graphic, "DoFade's graphic")) return {};
    // Alpha only, so a colour set meanwhile (a block changing number) is kept.
    return graphic->engine().tweens().To<float>([graphic] { return graphic->color.a; },
                                                [graphic](float a) { graphic->color.a = a; }, endAlpha,
                                                duration, graphic->id());
}

Tween Tweens::DoFade(CanvasGroup* group, float endAlpha, float duration) {
    if (!Present(group, "DoFade's canvas group")) return {};
    return group->engine().tweens().To<float>([group] { return group->alpha; },
                                              [group](float a) { group->alpha = a; }, endAlpha, duration,
                                              group->id());
}

Tween Tweens::DoFillAmount(Image* image, float end, float duration) {
    if (!Present(image, "DoFillAmount's image")) return {};
    return image->engine().tweens().To<float>([image] { return image->fillAmount; },
                                              [image](float f) { image->fillAmount = f; }, end, duration,
                                              image->id());
}

Tween Tweens::DoShakePosition(GameObject* object, float duration, Vec2 strength, float vibrato,
                              float randomness, bool snapping, bool fadeOut) {
    if (!Present(object, "DoShakePosition's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().Shake<Vec3>([t] { return t->localPosition(); },
                                                 [t](Vec3 v) { t->SetLocalPosition(v); }, duration, strength,
                                                 vibrato, randomness, snapping, fadeOut, object->id());
}

Tween Tweens::DoShakePosition(GameObject* object, float duration, float strength, float vibrato,
                              float randomness, bool snapping, bool fadeOut) {
    return DoShakePosition(object, duration, Vec2{strength, strength}, vibrato, randomness, snapping,
                           fadeOut);
}

Tween Tweens::DoShakeAnchorPos(GameObject* object, float duration, Vec2 strength, float vibrato,
                               float randomness, bool snapping, bool fadeOut) {
    if (!Present(object, "DoShakeAnchorPos's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().Shake<Vec2>(
        [t] { return t->anchoredPosition(); }, [t](Vec2 v) { t->SetAnchoredPosition(v); }, duration, strength,
        vibrato, randomness, snapping, fadeOut, object->id());
}

Tween Tweens::DoShakeAnchorPos(GameObject* object, float duration, float strength, float vibrato,
                               float randomness, bool snapping, bool fadeOut) {
    return DoShakeAnchorPos(object, duration, Vec2{strength, strength}, vibrato, randomness, snapping,
                            fadeOut);
}

Tween Tweens::DoJump(GameObject* object, Vec3 worldEnd, float power, int numJumps, float duration) {
    if (!Present(object, "DoJump's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().Jump<Vec3>([t] { return t->position(); },
                                                [t](Vec3 v) { t->SetPosition(v); }, worldEnd, power, numJumps,
                                                duration, object->id());
}

Tween Tweens::DoJumpAnchorPos(GameObject* object, Vec2 end, float power, int numJumps, float duration) {
    if (!Present(object, "DoJumpAnchorPos's object")) return {};
    RectTransform* t = &object->transform();
    return object->engine().tweens().Jump<Vec2>([t] { return t->anchoredPosition(); },
                                                [t](Vec2 v) { t->SetAnchoredPosition(v); }, end, power,
                                                numJumps, duration, object->id());
}

Sequence Tweens::CreateSequence(ObjectId target) {
    TweenManager* m = Manager();
    return m ? m->CreateSequence(target) : Sequence{};
}

bool Tweens::IsTweening(ObjectId target) {
    TweenManager* m = Manager();
    return m && m->IsTweening(target);
}

int Tweens::Kill(ObjectId target, bool complete) {
    TweenManager* m = Manager();
    return m ? m->Kill(target, complete) : 0;
}

}  // namespace numivo
