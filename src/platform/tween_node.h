// The tween engine's own node: what the pool keeps of every tween and sequence (TweenManager::Node),
// the items of a sequence's timeline, the scope inside which callbacks may run, and the small
// helpers the pool, the clock, the sequences and the handles share, the node and target look-ups
// among them. Only the tween engine's files include it. Depends on tween.h and engine.h (whether
// a target is alive).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

namespace numivo {

namespace tween_detail {

enum class NodeKind : std::uint8_t { Value, Shake, Jump, Sequence };

constexpr int kSlots = 4;
// Timeline items every node has room for (a swell and its settling back, a callback or two).
constexpr std::size_t kReservedItems = 4;
// Shake offsets every node has room for (a fifth of a second of a board's shake and its ends).
constexpr std::size_t kReservedShakePoints = 8;

inline int ChannelCount(detail::TweenValueKind kind) {
    switch (kind) {
        case detail::TweenValueKind::Float:
        case detail::TweenValueKind::Int:
            return 1;
        case detail::TweenValueKind::Vec2:
            return 2;
        case detail::TweenValueKind::Vec3:
            return 3;
        case detail::TweenValueKind::Color:
            return 4;
    }
    return 4;
}

// a + (b − a) p, but exactly a at 0 and exactly b at 1.
inline double Mix(double a, double b, double p) {
    if (p == 0) return a;
    if (p == 1) return b;
    return a + (b - a) * p;
}

// A duration, delay or time given by the game: a finite number of seconds >= 0, else 0 with a
// warning naming what it was.
bool ValidSeconds(float& seconds, const char* what);

}  // namespace tween_detail

// One entry of a sequence's timeline: a tween placed in it, or a callback.
struct TweenManager::Item {
    double start = 0;  // timeline seconds where it begins (a tween's own delay included)
    double end = 0;    // where a tween's last loop ends (= start for a callback)
    ObjectId tween;    // empty: a callback
    TweenCallback callback;
    bool fired = false;  // callback: already run in the current pass
};

struct TweenManager::Node {
    ObjectId id;
    ObjectId target;
    ObjectId parent;  // the sequence it is placed in
    tween_detail::NodeKind kind = tween_detail::NodeKind::Value;
    bool alive = false;
    bool started = false;
    bool paused = false;
    bool unscaled = false;
    bool speedBased = false;
    bool finishing = false;        // its last loop has ended; the end callbacks are running
    bool completedInPass = false;  // in a sequence: it reached its end in the current pass
    bool atEnd = false;            // in a sequence: last drawn at its end value
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // −1: endless
    int completedLoops = 0;
    float delay = 0;
    double delayElapsed = 0;
    double duration = 0;  // one loop
    double speed = 0;     // the duration argument of a speed-based tween
    double position = 0;  // seconds played since the start, over all loops
    TweenCallback callbacks[tween_detail::kSlots];

    // Value, shake and jump.
    detail::TweenValueKind valueKind = detail::TweenValueKind::Float;
    detail::ValueGetter getter;
    detail::ValueSetter setter;
    detail::TweenValue start, end, change;
    std::vector<Vec2> shakePoints;  // offsets at evenly spaced times, 0 first and last
    bool snapping = false;
    float jumpPower = 0;
    int numJumps = 1;

    // Sequence.
    std::vector<Item> items;  // sorted by start time, insertion order among equal times
    double seqDuration = 0;
    double joinAt = 0;
    int seqLoop = -1;  // the loop the timeline was last drawn in (−1: not yet)
    bool seqBackward = false;

    void Reset() {
        target = parent = {};
        kind = tween_detail::NodeKind::Value;
        alive = started = paused = unscaled = speedBased = finishing = completedInPass = atEnd = false;
        ease = Ease::OutQuad;
        loopType = LoopType::Restart;
        loops = 1;
        completedLoops = 0;
        delay = 0;
        delayElapsed = duration = speed = position = 0;
        for (auto& c : callbacks) c = nullptr;
        valueKind = detail::TweenValueKind::Float;
        getter = nullptr;
        setter = nullptr;
        start = end = change = {};
        shakePoints.clear();
        snapping = false;
        jumpPower = 0;
        numJumps = 1;
        items.clear();
        seqDuration = joinAt = 0;
        seqLoop = -1;
        seqBackward = false;
    }
    double Total() const { return duration * loops; }  // loops ≥ 1 when asked
};

// Callbacks may run while the scope is open; the outermost scope frees what was killed meanwhile.
class TweenManager::BusyScope {
public:
    explicit BusyScope(TweenManager& m) : m_(m) { ++m_.busy_; }
    ~BusyScope() {
        if (--m_.busy_ == 0) m_.Flush();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenManager& m_;
};

inline TweenManager::Node* TweenManager::Get(ObjectId id) const {
    if (!id || id.index >= nodes_.size()) return nullptr;
    Node* n = nodes_[id.index].get();
    return n->alive && n->id == id ? n : nullptr;
}

inline bool TweenManager::TargetAlive(const Node& n) const {
    return !n.target || engine_.ResolveObject(n.target) || engine_.ResolveComponent(n.target);
}

}  // namespace numivo
