// The tween engine: ease curves, the node pool of tweens and sequences, their clocks and loops,
// and the Tweens facade over the current engine's objects. Depends on engine.h (target lookup),
// object.h and ui.h (the properties the facade drives), os.h (the shake's random source).
//
// Every tween and sequence is a Node in a pool that is never shrunk; a handle names a node by
// {index, generation}. A killed node gets a new generation at once (so handles go stale at once)
// but keeps its memory, callbacks included, until no callback can still be running on it: the
// tween phase and the public calls that run callbacks hold a BusyScope, and the last scope to
// close frees what was killed meanwhile. Steady frames therefore allocate nothing: nodes are
// reused, callbacks are swapped out and back rather than copied, lists are compacted in place.
#include "platform/tween.h"

#include <limits>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace numivo {

// ---- ease curves ------------------------------------------------------------------------------

namespace {

constexpr double kPiD = 3.14159265358979323846;

double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The curve on the open interval 0 < t < 1 (the ends are fixed by EaseAt).
double Curve(Ease ease, double t) {
    constexpr double back = 1.70158, back3 = back + 1, backInOut = back * 1.525;
    constexpr double elastic = 2 * kPiD / 3, elasticInOut = 2 * kPiD / 4.5;
    const double u = 1 - t;       // time left
    const double w = -2 * t + 2;  // the second half of the in-out curves, mirrored
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPiD / 2);
        case Ease::OutSine:
            return std::sin(t * kPiD / 2);
        case Ease::InOutSine:
            return -(std::cos(kPiD * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - w * w / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5 ? 4 * t * t * t : 1 - w * w * w / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5 ? 8 * t * t * t * t : 1 - w * w * w * w / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - u * u * u * u * u;
        case Ease::InOutQuint:
            return t < 0.5 ? 16 * t * t * t * t * t : 1 - w * w * w * w * w / 2;
        case Ease::InExpo:
            return std::pow(2.0, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - u * u);
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - w * w) + 1) / 2;
        case Ease::InBack:
            return back3 * t * t * t - back * t * t;
        case Ease::OutBack:
            return 1 - back3 * u * u * u + back * u * u;
        case Ease::InOutBack:
            return t < 0.5 ? (4 * t * t * ((backInOut + 1) * 2 * t - backInOut)) / 2
                           : (w * w * ((backInOut + 1) * -w + backInOut) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 10.75) * elastic);
        case Ease::OutElastic:
            return std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * elastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5 ? -(std::pow(2.0, 20 * t - 10) * std::sin((20 * t - 11.125) * elasticInOut)) / 2
                           : std::pow(2.0, -20 * t + 10) * std::sin((20 * t - 11.125) * elasticInOut) / 2 + 1;
        case Ease::InBounce:
            return 1 - OutBounce(u);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

// Exactly 0 at the start and exactly 1 at the end, whatever the curve's rounding: tweens land on
// their end values bit for bit.
double EaseAt(Ease ease, double t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    return Curve(ease, t);
}

}  // namespace

float ApplyEase(Ease ease, float t) {
    return static_cast<float>(EaseAt(ease, t));
}

// ---- nodes ------------------------------------------------------------------------------------

namespace {

enum class NodeKind : std::uint8_t { Value, Shake, Jump, Sequence };

constexpr int kSlots = 4;

int ChannelCount(detail::TweenValueKind kind) {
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
double Mix(double a, double b, double p) {
    if (p == 0) return a;
    if (p == 1) return b;
    return a + (b - a) * p;
}

bool ValidSeconds(float& seconds, const char* what) {
    if (seconds >= 0 && std::isfinite(seconds)) return true;
    LogWarning(std::string("tween: ") + what + " must be a finite number of seconds >= 0; using 0");
    seconds = 0;
    return false;
}

std::vector<TweenManager*>& Registry() {
    static std::vector<TweenManager*> managers;  // index = serial − 1; a gone manager leaves nullptr
    return managers;
}

}  // namespace

// One entry of a sequence's timeline: a tween placed in it, or a callback.
struct TweenManager::Item {
    double start = 0;  // timeline seconds where it begins (a tween's own delay included)
    double end = 0;    // where a tween's last loop ends (= start for a callback)
    ObjectId tween;    // empty: a callback
    std::function<void()> callback;
    bool fired = false;  // callback: already run in the current pass
};

struct TweenManager::Node {
    ObjectId id;
    ObjectId target;
    ObjectId parent;  // the sequence it is placed in
    NodeKind kind = NodeKind::Value;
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
    std::function<void()> callbacks[kSlots];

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
        kind = NodeKind::Value;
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

// ---- manager: pool ----------------------------------------------------------------------------

TweenManager::TweenManager(Engine& engine)
    : engine_(engine), shakeRandom_(0x5AE3C0FFEEull) {  // fixed seed: scripted runs shake alike
    Registry().push_back(this);
    serial_ = static_cast<std::uint32_t>(Registry().size());
}

TweenManager::~TweenManager() {
    Registry()[serial_ - 1] = nullptr;
}

TweenManager* TweenManager::FromSerial(std::uint32_t serial) {
    auto& r = Registry();
    return serial == 0 || serial > r.size() ? nullptr : r[serial - 1];
}

TweenManager::Node* TweenManager::Lookup(std::uint32_t serial, ObjectId id, TweenManager** manager) {
    TweenManager* m = FromSerial(serial);
    if (manager) *manager = m;
    return m ? m->Get(id) : nullptr;
}

TweenManager::Node* TweenManager::Get(ObjectId id) const {
    if (!id || id.index >= nodes_.size()) return nullptr;
    Node* n = nodes_[id.index].get();
    return n->alive && n->id == id ? n : nullptr;
}

TweenManager::Node& TweenManager::NewNode(ObjectId target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<Node>());
        nodes_.back()->id = {index, 1};
    }
    Node& n = *nodes_[index];
    n.Reset();
    n.alive = true;
    n.target = target;
    order_.push_back(n.id);
    ++activeTopLevel_;
    return n;
}

bool TweenManager::TargetAlive(const Node& n) const {
    return !n.target || engine_.ResolveObject(n.target) || engine_.ResolveComponent(n.target);
}

void TweenManager::KillNode(Node& n) {
    if (!n.alive) return;
    n.alive = false;
    if (++n.id.generation == 0) n.id.generation = 1;
    if (!n.parent) {
        --activeTopLevel_;
        orderDirty_ = true;
    }
    if (n.kind == NodeKind::Sequence)
        for (Item& it : n.items)
            if (Node* child = Get(it.tween)) KillNode(*child);
    if (busy_ > 0)
        pendingFree_.push_back(n.id.index);
    else
        ReleaseNode(n);
}

void TweenManager::ReleaseNode(Node& n) {
    // Drop what the callbacks hold now, not when the node is reused.
    for (auto& c : n.callbacks) c = nullptr;
    n.getter = nullptr;
    n.setter = nullptr;
    n.items.clear();
    free_.push_back(n.id.index);
}

void TweenManager::Flush() {
    for (std::size_t i = 0; i < pendingFree_.size(); ++i) ReleaseNode(*nodes_[pendingFree_[i]]);
    pendingFree_.clear();
}

void TweenManager::CompactOrder() {
    if (!orderDirty_) return;
    orderDirty_ = false;
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [this](ObjectId id) {
                                    const Node* n = Get(id);
                                    return !n || n->parent;
                                }),
                 order_.end());
}

// ---- manager: creation ------------------------------------------------------------------------

Tween TweenManager::MissingAccessors() {
    LogError("tween: a getter and a setter are both needed; no tween made");
    return {};
}

Tween TweenManager::CreateValue(detail::TweenValueKind kind, detail::ValueGetter getter,
                                detail::ValueSetter setter, detail::TweenValue end, float duration,
                                ObjectId target) {
    ValidSeconds(duration, "a duration");
    Node& n = NewNode(target);
    n.kind = NodeKind::Value;
    n.valueKind = kind;
    n.getter = std::move(getter);
    n.setter = std::move(setter);
    n.end = end;
    n.duration = n.speed = duration;
    return Tween(serial_, n.id);
}

Tween TweenManager::CreateShake(detail::TweenValueKind kind, detail::ValueGetter getter,
                                detail::ValueSetter setter, float duration, Vec2 strength, float vibrato,
                                float randomness, bool snapping, bool fadeOut, ObjectId target) {
    ValidSeconds(duration, "a shake's duration");
    if (!(vibrato > 0) || !std::isfinite(vibrato)) {
        LogWarning("tween: a shake's vibrato must be above 0; using 10");
        vibrato = 10;
    }
    if (!(randomness >= 0 && randomness <= 180)) {
        LogWarning("tween: a shake's randomness must be 0..180 degrees; clamped");
        randomness = std::isnan(randomness) ? 0 : std::clamp(randomness, 0.0f, 180.0f);
    }
    Node& n = NewNode(target);
    n.kind = NodeKind::Shake;
    n.valueKind = kind;
    n.getter = std::move(getter);
    n.setter = std::move(setter);
    n.duration = n.speed = duration;
    n.snapping = snapping;
    // The offsets are drawn now, so starting the shake later allocates nothing.
    int shakes = std::max(1, static_cast<int>(std::lround(static_cast<double>(duration) * vibrato)));
    n.shakePoints.assign(static_cast<std::size_t>(shakes) + 2, Vec2{});
    float angle = shakeRandom_.Range(0.0f, 360.0f);
    for (int i = 1; i <= shakes; ++i) {
        float fade = fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(shakes) : 1.0f;
        float r = angle * kDeg2Rad;
        Vec2 offset{std::cos(r) * strength.x * fade, std::sin(r) * strength.y * fade};
        n.shakePoints[static_cast<std::size_t>(i)] = offset;
        // Each shake swings back through the start, turned aside by up to randomness degrees.
        angle += 180.0f + (randomness > 0 ? shakeRandom_.Range(-randomness, randomness) : 0.0f);
    }
    return Tween(serial_, n.id);
}

Tween TweenManager::CreateJump(detail::TweenValueKind kind, detail::ValueGetter getter,
                               detail::ValueSetter setter, detail::TweenValue end, float power, int numJumps,
                               float duration, ObjectId target) {
    ValidSeconds(duration, "a jump's duration");
    if (numJumps < 1) {
        LogWarning("tween: a jump needs at least 1 jump; using 1");
        numJumps = 1;
    }
    if (!std::isfinite(power)) {
        LogWarning("tween: a jump's power must be finite; using 0");
        power = 0;
    }
    Node& n = NewNode(target);
    n.kind = NodeKind::Jump;
    n.valueKind = kind;
    n.getter = std::move(getter);
    n.setter = std::move(setter);
    n.end = end;
    n.duration = n.speed = duration;
    n.jumpPower = power;
    n.numJumps = numJumps;
    return Tween(serial_, n.id);
}

Sequence TweenManager::CreateSequence(ObjectId target) {
    Node& n = NewNode(target);
    n.kind = NodeKind::Sequence;
    n.ease = Ease::Linear;
    return Sequence(serial_, n.id);
}

// ---- manager: queries and kills ---------------------------------------------------------------

bool TweenManager::IsTweening(ObjectId target) const {
    if (!target) return false;
    for (ObjectId id : order_)
        if (const Node* n = Get(id); n && !n->parent && n->target == target && TargetAlive(*n)) return true;
    return false;
}

int TweenManager::Kill(ObjectId target, bool complete) {
    if (!target) return 0;
    BusyScope busy(*this);
    int count = 0;
    // Tweens made by completion callbacks land past the end and survive, as they should.
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Node* node = Get(order_[i]);
        if (!node || node->parent || node->target != target) continue;
        ++count;
        if (complete)
            CompleteNode(*node);
        else
            KillNode(*node);
    }
    return count;
}

void TweenManager::KillAll(bool complete) {
    BusyScope busy(*this);
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Node* node = Get(order_[i]);
        if (!node || node->parent) continue;
        if (complete)
            CompleteNode(*node);
        else
            KillNode(*node);
    }
}

void TweenManager::CompleteNode(Node& n) {
    BusyScope busy(*this);
    if (!n.alive || n.finishing) return;
    if (!TargetAlive(n)) {
        KillNode(n);
        return;
    }
    if (!n.started && !StartNode(n)) return;
    if (n.loops < 0) n.loops = n.completedLoops + 1;  // an endless one ends with its current loop
    RunLoops(n, n.Total());
}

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
    std::function<void()>& stored = n.callbacks[static_cast<int>(slot)];
    if (!stored) return;
    // Swapped out while it runs, so that a callback setting a new callback in its own slot does
    // not destroy the one running. Swapping moves no heap memory.
    std::function<void()> running;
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

// ---- manager: sequences -----------------------------------------------------------------------

bool TweenManager::RenderSequence(Node& s, int loop, double t) {
    const double d = s.duration;
    if (loop != s.seqLoop) {
        const bool backward = s.loopType == LoopType::Yoyo && loop % 2 == 1;
        const bool afterBackward = s.seqLoop >= 0 && s.seqBackward;
        // A restart puts every tween back to its start; a yoyo turn has them there already.
        if (s.seqLoop >= 0 && !backward && !afterBackward && !Rewind(s)) return false;
        s.seqLoop = loop;
        s.seqBackward = backward;
        for (Item& it : s.items) {
            if (!it.tween) {
                // A callback at the turning point has just run at the end of the previous pass.
                it.fired = backward ? it.start >= d : (afterBackward && it.start <= 0);
            } else if (Node* c = Get(it.tween)) {
                c->completedInPass = false;
            }
        }
    }
    const double at = s.seqBackward ? d - t : t;
    return s.seqBackward ? SequenceBackward(s, at) : SequenceForward(s, at);
}

bool TweenManager::SequenceForward(Node& s, double to) {
    // Callbacks cannot add items to a started sequence, so the list stays put while they run.
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        Item& it = s.items[i];
        if (it.start > to) break;
        if (!it.tween) {
            if (it.fired) continue;
            it.fired = true;
            if (it.callback) it.callback();
            if (!s.alive) return false;
            continue;
        }
        Node* c = Get(it.tween);
        if (!c || c->completedInPass) continue;
        if (!c->started) {
            if (!TargetAlive(*c)) {
                KillNode(*c);
                continue;
            }
            if (!StartNode(*c)) {
                if (!s.alive) return false;
                continue;
            }
            if (!s.alive) return false;
        }
        // At or past its end it gets exactly its own length: (start + length) − start may not be.
        const double total = c->Total();
        RunLoops(*c, to >= it.end ? total : std::min(to - it.start, total));
        if (!s.alive) return false;
    }
    return true;
}

bool TweenManager::SequenceBackward(Node& s, double to) {
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        if (!it.tween) {
            if (it.fired || it.start < to) continue;
            it.fired = true;
            if (it.callback) it.callback();
            if (!s.alive) return false;
            continue;
        }
        Node* c = Get(it.tween);
        if (!c || !c->started) continue;
        const double local = std::clamp(to - it.start, 0.0, it.end - it.start);
        const bool wantEnd = to >= it.end;
        if (local == c->position && c->atEnd == wantEnd) continue;
        SetSilently(*c, local, wantEnd);
        if (!s.alive) return false;
    }
    return true;
}

bool TweenManager::Rewind(Node& s) {
    // Latest first, so where tweens share a property the earliest one's start value is left.
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        if (!it.tween) continue;
        Node* c = Get(it.tween);
        if (!c || !c->started) continue;
        SetSilently(*c, 0, false);
        if (!s.alive) return false;
    }
    return true;
}

void TweenManager::SetSilently(Node& child, double local, bool atEnd) {
    if (!TargetAlive(child)) {
        KillNode(child);
        return;
    }
    const double d = child.duration;
    const int loops = std::max(1, child.loops);
    int k;
    double t;
    if (atEnd) {
        k = loops - 1;
        t = d;
        child.position = d * loops;
        child.completedLoops = loops;
    } else if (local <= 0 || d <= 0) {
        k = 0;
        t = 0;
        child.position = 0;
        child.completedLoops = 0;
    } else {
        k = std::min(static_cast<int>(local / d), loops - 1);
        t = local - d * k;
        child.position = local;
        child.completedLoops = k;
    }
    child.atEnd = atEnd;
    child.setter(ValueAt(child, k, t));
}

bool TweenManager::Adopt(Node& seq, const Tween& tween, double at) {
    if (seq.started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return false;
    }
    Node* t = tween.manager_ == serial_ ? Get(tween.id_) : nullptr;
    if (!t) {
        LogWarning("tween: a sequence was given a tween that is not active here; ignored");
        return false;
    }
    if (t->parent) {
        LogWarning("tween: that tween is already placed in a sequence; ignored");
        return false;
    }
    if (t->started) {
        LogWarning("tween: a tween that has started cannot be placed in a sequence; ignored");
        return false;
    }
    if (t->speedBased) {
        LogWarning(
            "tween: a speed-based tween cannot be placed in a sequence; its speed is taken as seconds");
        t->speedBased = false;
    }
    if (t->loops < 0) {
        LogWarning("tween: an endless tween in a sequence plays once");
        t->loops = 1;
    }
    t->parent = seq.id;
    t->delayElapsed = 0;
    --activeTopLevel_;
    orderDirty_ = true;
    Item item;
    item.start = at + t->delay;
    item.end = item.start + t->Total();
    item.tween = t->id;
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), item.start,
                                [](double v, const Item& e) { return v < e.start; });
    seq.items.insert(pos, std::move(item));
    seq.seqDuration = std::max(seq.seqDuration, at + t->delay + t->Total());
    seq.joinAt = at;
    return true;
}

void TweenManager::AddCallbackItem(Node& seq, double at, std::function<void()> callback) {
    if (seq.started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return;
    }
    Item item;
    item.start = item.end = at;
    item.callback = std::move(callback);
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                                [](double v, const Item& e) { return v < e.start; });
    seq.items.insert(pos, std::move(item));
    seq.seqDuration = std::max(seq.seqDuration, at);
    seq.joinAt = at;
}

// ---- handles ----------------------------------------------------------------------------------

// A tween whose target (or whose sequence's target) has gone is over already, even before the
// next tween phase removes it.
bool TweenHandle::IsActive() const {
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    if (!n || !m->TargetAlive(*n)) return false;
    if (!n->parent) return true;
    TweenManager::Node* s = m->Get(n->parent);
    return s && m->TargetAlive(*s);
}

bool TweenHandle::IsPlaying() const {
    if (!IsActive()) return false;
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    return !(n->parent ? m->Get(n->parent) : n)->paused;
}

void TweenHandle::Kill(bool complete) const {
    TweenManager* m;
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_, &m);
    if (!n) return;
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
    Kill(true);
}

void TweenHandle::Pause() const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return;
    if (n->parent) {
        LogWarning("tween: a tween in a sequence pauses with its sequence; ignored");
        return;
    }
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
    if (n->kind == NodeKind::Sequence) return static_cast<float>(n->started ? n->duration : n->seqDuration);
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
    if (count == 0 || count < -1) {
        LogWarning("tween: loops must be a count >= 1 or -1 (endless); using " +
                   std::string(count == 0 ? "1" : "-1"));
        count = count == 0 ? 1 : -1;
    }
    if (n->kind == NodeKind::Sequence && type == LoopType::Incremental) type = LoopType::Restart;
    n->loops = count;
    n->loopType = type;
}

void TweenHandle::SetUnscaledImpl(bool unscaled) const {
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->unscaled = unscaled;
}

void TweenHandle::SetTargetImpl(ObjectId target) const {
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->target = target;
}

void TweenHandle::SetCallbackImpl(detail::CallbackSlot slot, std::function<void()> callback) const {
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_))
        n->callbacks[static_cast<int>(slot)] = std::move(callback);
}

Tween Tween::SetEase(Ease ease) const {
    if (TweenManager::Node* n = TweenManager::Lookup(manager_, id_)) n->ease = ease;
    return *this;
}

Tween Tween::SetSpeedBased(bool on) const {
    TweenManager::Node* n = TweenManager::Lookup(manager_, id_);
    if (!n) return *this;
    if (n->started || n->parent) {
        LogWarning("tween: speed-based can be set only on a tween that has not started, outside sequences");
    } else if (n->kind == NodeKind::Shake) {
        LogWarning("tween: a shake has no distance to cover; speed-based ignored");
    } else {
        n->speedBased = on;
    }
    return *this;
}

Sequence Sequence::Append(Tween tween) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m)) m->Adopt(*s, tween, s->seqDuration);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m)) m->Adopt(*s, tween, s->joinAt);
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const {
    TweenManager* m;
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m);
    if (!s) return *this;
    ValidSeconds(atSeconds, "an insert time");
    m->Adopt(*s, tween, atSeconds);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_);
    if (!s) return *this;
    if (s->started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return *this;
    }
    ValidSeconds(seconds, "an interval");
    s->seqDuration += seconds;
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m))
        m->AddCallbackItem(*s, s->seqDuration, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, std::function<void()> callback) const {
    TweenManager* m;
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m);
    if (!s) return *this;
    ValidSeconds(atSeconds, "an insert time");
    m->AddCallbackItem(*s, atSeconds, std::move(callback));
    return *this;
}

// ---- facade -----------------------------------------------------------------------------------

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
