// The tween engine's pool (see tween_node.h): the managers by serial, the nodes reused and freed,
// tweens and sequences made, and the queries and kills by target. Depends on tween_node.h, log.h
// and os.h (the shake's random offsets, drawn when a shake is made).
#include "platform/tween_node.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/log.h"

namespace numivo {

using namespace tween_detail;

namespace {

std::vector<TweenManager*>& Registry() {
    static std::vector<TweenManager*> managers;  // index = serial − 1; a gone manager leaves nullptr
    return managers;
}

}  // namespace

bool tween_detail::ValidSeconds(float& seconds, const char* what) {
    if (seconds >= 0 && std::isfinite(seconds)) return true;
    LogWarning(std::string("tween: ") + what + " must be a finite number of seconds >= 0; using 0");
    seconds = 0;
    return false;
}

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

TweenManager::Node& TweenManager::NewNode(ObjectId target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<Node>());
        nodes_.back()->id = {index, 1};
        // Room for a short timeline and a short shake from the start: the pool hands nodes out in
        // no fixed order, so a node first used as a sequence or a shake late in a game would
        // otherwise grow its list mid-play.
        nodes_.back()->items.reserve(kReservedItems);
        nodes_.back()->shakePoints.reserve(kReservedShakePoints);
        // The free lists can never hold more than every node: given that room while the pool grows
        // (an allocation then anyway), killing and freeing tweens never allocates.
        if (free_.capacity() < nodes_.capacity()) free_.reserve(nodes_.capacity());
        if (pendingFree_.capacity() < nodes_.capacity()) pendingFree_.reserve(nodes_.capacity());
    }
    Node& n = *nodes_[index];
    n.Reset();
    n.alive = true;
    n.target = target;
    order_.push_back(n.id);
    ++activeTopLevel_;
    return n;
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

}  // namespace numivo
