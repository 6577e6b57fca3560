// The tween engine's clock (see tween.h and tween_node.h): every frame's advance of the running
// tweens and sequences, delays, starts, loops and their callbacks, and the value of a tween at a
// time of a loop. Depends on tween_easing.h and log.h.
#include "platform/tween_node.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/tween_easing.h"

namespace numivo {

using namespace tween_detail;

// ---- manager: the clock -----------------------------------------------------------------------

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    if (busy_ == 0) CompactOrder();  // never under an iteration of order_
    BusyScope busy(*this);
    // Nodes made by callbacks during this phase first move in the next frame.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* n = Get(order_[i]);
        if (!n || n->parent || n->paused) continue;
        if (!TargetAlive(*n)) {
            KillNode(*n);
            continue;
        }
        double step = n->unscaled ? unscaledDeltaTime : deltaTime;
        if (step > 0) Advance(*n, step);
    }
}

bool TweenManager::Advance(Node& n, double seconds) {
    if (!n.started) {
        n.delayElapsed += seconds;
        if (n.delayElapsed < n.delay) return true;
        seconds = n.delayElapsed - n.delay;
        if (!StartNode(n)) return false;
    }
    return RunLoops(n, n.position + seconds);
}

bool TweenManager::StartNode(Node& n) {
    n.started = true;
    if (n.kind == NodeKind::Sequence) {
        n.duration = n.seqDuration;
    } else {
        n.start = n.getter();
        if (!n.alive) return false;  // the getter may do anything
        const int channels = ChannelCount(n.valueKind);
        for (int i = 0; i < kSlots; ++i) n.change.c[i] = i < channels ? n.end.c[i] - n.start.c[i] : 0;
        if (n.kind == NodeKind::Shake) {
            n.end = n.start;
            n.change = {};
        }
        if (n.speedBased) {
            double distance = 0;
            for (int i = 0; i < channels; ++i) distance += n.change.c[i] * n.change.c[i];
            distance = std::sqrt(distance);
            if (n.speed > 0) {
                n.duration = distance / n.speed;
            } else {
                LogWarning("tween: a speed-based tween needs a speed above 0; it ends at once");
                n.duration = 0;
            }
        }
    }
    if (n.loops < 0 && !(n.duration > 0)) {
        LogWarning("tween: an endless loop of no length would never end; playing it once");
        n.loops = 1;
    }
    Fire(n, detail::CallbackSlot::Start);
    return n.alive;
}

bool TweenManager::RunLoops(Node& n, double playTime) {
    if (!n.alive || n.finishing) return false;
    if (n.loops >= 0 && n.completedLoops >= n.loops) return true;  // a sequence child at its end
    const double d = n.duration;
    for (;;) {
        const int k = n.completedLoops;
        const double loopEnd = d * (k + 1);
        if (playTime < loopEnd) break;
        n.position = loopEnd;
        if (!Render(n, k, d)) return false;
        n.completedLoops = k + 1;
        if (n.loops >= 0 && n.completedLoops >= n.loops) return Finish(n);
        Fire(n, detail::CallbackSlot::StepComplete);
        if (!n.alive) return false;
    }
    n.position = playTime;
    if (!Render(n, n.completedLoops, playTime - d * n.completedLoops)) return false;
    Fire(n, detail::CallbackSlot::Update);
    return n.alive;
}

bool TweenManager::Finish(Node& n) {
    if (n.parent) {
        // A sequence may play it again in its next loop: it only ends for this pass.
        n.completedInPass = true;
        Fire(n, detail::CallbackSlot::Update);
        if (n.alive) Fire(n, detail::CallbackSlot::StepComplete);
        if (n.alive) Fire(n, detail::CallbackSlot::Complete);
        return n.alive;
    }
    n.finishing = true;
    Fire(n, detail::CallbackSlot::Update);
    if (!n.alive) return false;
    Fire(n, detail::CallbackSlot::StepComplete);
    if (!n.alive) return false;
    // Removed before OnComplete runs, so the callback already sees a stale handle and whatever
    // it starts on the same target does not count this one as still tweening.
    KillNode(n);
    Fire(n, detail::CallbackSlot::Complete);
    return false;
}

void TweenManager::Fire(Node& n, detail::CallbackSlot slot) {
    TweenCallback& stored = n.callbacks[static_cast<int>(slot)];
    if (!stored) return;
    // Swapped out while it runs, so that a callback setting a new callback in its own slot does
    // not destroy the one running. Swapping moves the captures and allocates nothing.
    TweenCallback running;
    running.swap(stored);
    running();
    if (!stored) stored.swap(running);
}

// ---- manager: values --------------------------------------------------------------------------

detail::TweenValue TweenManager::ValueAt(const Node& n, int loop, double t) const {
    const double d = n.duration;
    double u = d > 0 ? std::clamp(t / d, 0.0, 1.0) : 1.0;
    if (n.loopType == LoopType::Yoyo && loop % 2 == 1) u = 1 - u;
    const double p = EaseAt(n.ease, u);

    detail::TweenValue from = n.start, to = n.end, out;
    if (n.loopType == LoopType::Incremental && loop > 0) {
        for (int i = 0; i < kSlots; ++i) {
            from.c[i] = n.start.c[i] + n.change.c[i] * loop;
            to.c[i] = n.start.c[i] + n.change.c[i] * (loop + 1);
        }
    }
    for (int i = 0; i < kSlots; ++i) out.c[i] = Mix(from.c[i], to.c[i], p);

    if (n.kind == NodeKind::Shake && !n.shakePoints.empty()) {
        const std::size_t segments = n.shakePoints.size() - 1;
        const double along = std::clamp(p, 0.0, 1.0) * static_cast<double>(segments);
        const std::size_t i = std::min(static_cast<std::size_t>(along), segments - 1);
        const double f = along - static_cast<double>(i);
        const Vec2 a = n.shakePoints[i], b = n.shakePoints[i + 1];
        double dx = Mix(a.x, b.x, f), dy = Mix(a.y, b.y, f);
        if (n.snapping) {
            // Whole units on the way too, not only at the turning points.
            dx = std::round(dx);
            dy = std::round(dy);
        }
        out.c[0] += dx;
        out.c[1] += dy;
    } else if (n.kind == NodeKind::Jump && u > 0 && u < 1) {
        // The jumps keep even time; only the travel follows the ease.
        const double phase = u * n.numJumps;
        const double f = phase - std::floor(phase);
        out.c[1] += n.jumpPower * 4 * f * (1 - f);
    }
    return out;
}

bool TweenManager::Render(Node& n, int loop, double t) {
    if (n.kind == NodeKind::Sequence) return RenderSequence(n, loop, t);
    if (!TargetAlive(n)) {
        KillNode(n);
        return false;
    }
    n.atEnd = n.loops >= 0 && loop >= n.loops - 1 && t >= n.duration;
    n.setter(ValueAt(n, loop, t));
    return n.alive;
}

}  // namespace numivo
