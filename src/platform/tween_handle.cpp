// The handles of tweens and sequences (see tween.h): what a game asks of one tween or sequence,
// answered from its node in the pool, nothing for a stale handle. Depends on tween_node.h and log.h.
#include "platform/tween_node.h"

#include <string>

#include "platform/log.h"

namespace numivo {

using namespace tween_detail;

// ---- handles ----------------------------------------------------------------------------------

// A tween whose target (or whose sequence's target) has gone is over already, even before the
// next tween phase removes it.
bool TweenHandle::IsActive() const {
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    // The target is checked on each call, so the answer can turn false in the middle of a frame.
    if (!n || !m->TargetAlive(*n)) return false;
    if (!n->parent) return true;
    // A nested tween needs its own target, its sequence's node and the sequence's target all
    // alive; losing one of them makes it inactive.
    TweenManager::Node* s = m->Get(n->parent);
    return s && m->TargetAlive(*s);
}

bool TweenHandle::IsPlaying() const {
    if (!IsActive()) return false;
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    // IsActive has just found the node and, for a nested tween, its sequence, so neither pointer
    // is checked again. The sequence's flag decides for a nested tween, as Pause and Play never
    // set the tween's own.
    return !(n->parent ? m->Get(n->parent) : n)->paused;
}

void TweenHandle::Kill(bool complete) const {
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    if (!n) return;
    // Only completing is refused for a nested tween; a plain Kill still ends it on its own through
    // KillNode.
    if (n->parent && complete) {
        LogWarning("tween: a tween in a sequence ends with its sequence; complete the sequence instead");
        return;
    }
    if (complete)
        m->CompleteNode(*n);
    else
        m->KillNode(*n);
}

void TweenHandle::Complete() const {
    // Shares Kill's rules, so a nested tween only logs the warning and a stale handle does
    // nothing.
    Kill(true);
}

void TweenHandle::Pause() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return;
    if (n->parent) {
        LogWarning("tween: a tween in a sequence pauses with its sequence; ignored");
        return;
    }
    // Only the flag changes: position, delay and loops stay as they are, so Play resumes from the
    // same point. Pausing twice is harmless, as pauses are not counted.
    n->paused = true;
}

void TweenHandle::Play() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return;
    if (n->parent) {
        LogWarning("tween: a tween in a sequence plays with its sequence; ignored");
        return;
    }
    n->paused = false;
}

float TweenHandle::Elapsed() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    return n ? static_cast<float>(n->position) : 0.0f;
}

float TweenHandle::Duration() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return 0;
    // Items can still be added before the start, so this answer may grow until then.
    if (n->kind == NodeKind::Sequence) return static_cast<float>(n->started ? n->duration : n->seqDuration);
    // The distance is unknown until the start value has been read. At 20 units per second, a tween
    // that turns out to cover 100 units reports 0 now and 5 once started.
    if (n->speedBased && !n->started) return 0;
    return static_cast<float>(n->duration);
}

int TweenHandle::CompletedLoops() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    return n ? n->completedLoops : 0;
}

void TweenHandle::SetDelayImpl(float seconds) const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return;
    // Refused rather than applied late: the old delay stays in force and the chain goes on with
    // the same handle.
    if (n->started || n->parent) {
        LogWarning("tween: a delay can be set only before the tween starts or is placed in a sequence");
        return;
    }
    ValidSeconds(seconds, "a delay");
    n->delay = seconds;
}

void TweenHandle::SetLoopsImpl(int count, LoopType type) const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return;
    if (n->started || n->parent) {
        LogWarning("tween: loops can be set only before the tween starts or is placed in a sequence");
        return;
    }
    // Bad counts are corrected, not refused: 0 plays once, while -5 becomes -1 and never ends by
    // itself.
    if (count == 0 || count < -1) {
        LogWarning("tween: loops must be a count >= 1 or -1 (endless); using " +
                   std::string(count == 0 ? "1" : "-1"));
        count = count == 0 ? 1 : -1;
    }
    // Changed without a warning, as a sequence has no end value to carry on from.
    if (n->kind == NodeKind::Sequence && type == LoopType::Incremental) type = LoopType::Restart;
    n->loops = count;
    n->loopType = type;
}

void TweenHandle::SetUnscaledImpl(bool unscaled) const {
    // Has no check for a started tween, so the clock can be switched while it runs.
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->unscaled = unscaled;
}

void TweenHandle::SetTargetImpl(ObjectId target) const {
    // Takes effect at once: given the id of an object already gone, the tween stops being active.
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->target = target;
}

void TweenHandle::SetCallbackImpl(detail::CallbackSlot slot, TweenCallback callback) const {
    // The slot's number is the index, so the array must have a place for each CallbackSlot value.
    // A slot holds one callback; setting it again replaces the earlier one.
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_))
        n->callbacks[static_cast<int>(slot)] = std::move(callback);
}

Tween Tween::SetEase(Ease ease) const {
    // Accepted at any time, also while running or inside a sequence.
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->ease = ease;
    return *this;
}

Tween Tween::SetSpeedBased(bool on) const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return *this;
    if (n->started || n->parent) {
        LogWarning("tween: speed-based can be set only on a tween that has not started, outside sequences");
    } else if (n->kind == NodeKind::Shake) {
        // A shake returns to where it began, so no duration could follow from a speed.
        LogWarning("tween: a shake has no distance to cover; speed-based ignored");
    } else {
        n->speedBased = on;
    }
    // Returned after a refusal too, so a chain carries on with the tween unchanged.
    return *this;
}

}  // namespace numivo
