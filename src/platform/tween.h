// Tweens and sequences: values that move over time towards an end value, driven by the engine's
// tween phase (engine.h, step 7) on scaled time unless told otherwise.
//
//   Tweens::DoMove(block, target, 20).SetSpeedBased().SetEase(Ease::Linear).OnComplete([this] { Land(); });
//   Sequence s = Tweens::CreateSequence();
//   s.Append(Tweens::DoScale(go, 1.2f, 0.1f)).Append(Tweens::DoScale(go, 1, 0.1f)).AppendCallback(done);
//
// A tween reads its start value from its getter when it starts (after its delay), writes through
// its setter every frame and dies silently, calling nothing, once its target (an ObjectId of a
// GameObject or Component) no longer resolves. When it completes it is removed; its handle then
// goes stale. Tween and Sequence are small copyable handles: a stale one does nothing and answers
// "not active". Callbacks run inside the tween phase and may create, kill or complete any tween,
// their own included. Tweens advance in creation order. Callbacks, getters and setters are kept
// inline (inline_function.h): making a tween allocates nothing once the pool has its nodes.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/handle.h"
#include "platform/inline_function.h"
#include "platform/math.h"
#include "platform/os.h"

namespace numivo {

class Engine;
class GameObject;
class Graphic;
class Image;
class CanvasGroup;
class TweenManager;

// Easing curves: map the normalised time 0..1 of a loop to progress (0 at 0, 1 at 1; Back and
// Elastic overshoot in between).
enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Progress of the curve at t (clamped to 0..1); exactly 0 at 0 and exactly 1 at 1.
float ApplyEase(Ease ease, float t);

// What a new loop does: start over, run backwards (every second loop), or carry on from where the
// previous loop ended (each loop adds the change once more).
enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };

namespace detail {

// A tweened value in up to four channels, in double so long int counters stay exact.
struct TweenValue {
    double c[4] = {0, 0, 0, 0};
};
enum class TweenValueKind : std::uint8_t { Float, Int, Vec2, Vec3, Color };

template <class T>
concept TweenableValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, Vec2> ||
                         std::same_as<T, Vec3> || std::same_as<T, Color>;
template <class T>
concept PositionValue = std::same_as<T, Vec2> || std::same_as<T, Vec3>;

template <TweenableValue T>
constexpr TweenValueKind KindOf() {
    if constexpr (std::is_same_v<T, float>) return TweenValueKind::Float;
    else if constexpr (std::is_same_v<T, int>) return TweenValueKind::Int;
    else if constexpr (std::is_same_v<T, Vec2>) return TweenValueKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return TweenValueKind::Vec3;
    else return TweenValueKind::Color;
}

template <TweenableValue T>
TweenValue ToTweenValue(const T& v) {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) return {{static_cast<double>(v), 0, 0, 0}};
    else if constexpr (std::is_same_v<T, Vec2>) return {{v.x, v.y, 0, 0}};
    else if constexpr (std::is_same_v<T, Vec3>) return {{v.x, v.y, v.z, 0}};
    else return {{v.r, v.g, v.b, v.a}};
}

template <TweenableValue T>
T FromTweenValue(const TweenValue& v) {
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(v.c[0]);
    } else if constexpr (std::is_same_v<T, int>) {
        // Nearest integer, kept inside int's range so a wild end value cannot overflow.
        return static_cast<int>(std::lround(std::clamp(v.c[0], -2147483648.0, 2147483647.0)));
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return {static_cast<float>(v.c[0]), static_cast<float>(v.c[1])};
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return {static_cast<float>(v.c[0]), static_cast<float>(v.c[1]), static_cast<float>(v.c[2])};
    } else {
        return {static_cast<float>(v.c[0]), static_cast<float>(v.c[1]), static_cast<float>(v.c[2]),
                static_cast<float>(v.c[3])};
    }
}

// What a tween reads and writes its value through: the game's getter and setter, kept inline (a
// capture of up to kAccessorBytes: six pointers, or a std::function) so making a tween allocates
// nothing.
inline constexpr std::size_t kAccessorBytes = 48;
using ValueGetter = InlineFunction<TweenValue(), kAccessorBytes>;
using ValueSetter = InlineFunction<void(const TweenValue&), kAccessorBytes>;

template <class F>
bool IsMissing(const F& f) {
    if constexpr (std::is_null_pointer_v<F>)
        return true;
    else if constexpr (std::is_constructible_v<bool, const F&>)
        return !static_cast<bool>(f);
    else
        return false;
}

template <TweenableValue T, class G>
ValueGetter WrapGetter(G&& getter) {
    using Stored = std::decay_t<G>;
    if constexpr (std::is_null_pointer_v<Stored>) {
        return {};
    } else {
        if (IsMissing(getter)) return {};
        return
            [g = Stored(std::forward<G>(getter))]() mutable { return ToTweenValue<T>(static_cast<T>(g())); };
    }
}
template <TweenableValue T, class S>
ValueSetter WrapSetter(S&& setter) {
    using Stored = std::decay_t<S>;
    if constexpr (std::is_null_pointer_v<Stored>) {
        return {};
    } else {
        if (IsMissing(setter)) return {};
        return
            [s = Stored(std::forward<S>(setter))](const TweenValue& v) mutable { s(FromTweenValue<T>(v)); };
    }
}

enum class CallbackSlot : std::uint8_t { Start, Update, StepComplete, Complete };

}  // namespace detail

// A tween's or sequence's callback: kept inline, so a capture of up to kTweenCallbackBytes (six
// pointers, or a std::function) costs no allocation; a larger one does not compile.
inline constexpr std::size_t kTweenCallbackBytes = 48;
using TweenCallback = InlineFunction<void(), kTweenCallbackBytes>;

// The controls shared by tweens and sequences. All of them do nothing on a stale handle.
class TweenHandle {
public:
    // Alive: waiting for its delay, running or paused (a completed or killed one is not).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Ends it; with complete it first jumps to its end value (running the callbacks it passes
    // and OnComplete once). An endless one completes at the end of its current loop.
    void Kill(bool complete = false) const;
    // Jumps to the end and completes, as Kill(true).
    void Complete() const;
    void Pause() const;
    void Play() const;
    // Seconds played since it started, over all loops (0 while waiting for its delay).
    float Elapsed() const;
    // Seconds of one loop (for a speed-based tween, known once it has started; 0 before).
    float Duration() const;
    int CompletedLoops() const;
    ObjectId id() const { return id_; }
    bool operator==(const TweenHandle&) const = default;

protected:
    TweenHandle() = default;
    TweenHandle(std::uint32_t manager, ObjectId id) : manager_(manager), id_(id) {}
    void SetDelayImpl(float seconds) const;
    void SetLoopsImpl(int count, LoopType type) const;
    void SetUnscaledImpl(bool unscaled) const;
    void SetTargetImpl(ObjectId target) const;
    void SetCallbackImpl(detail::CallbackSlot slot, TweenCallback callback) const;

    std::uint32_t manager_ = 0;  // serial of the owning manager (0: none)
    ObjectId id_;

private:
    friend class TweenManager;
};

// Chainable setters of both kinds of handle.
template <class Self>
class TweenControls : public TweenHandle {
public:
    // Seconds to wait before starting; only before it has started.
    Self SetDelay(float seconds) const {
        SetDelayImpl(seconds);
        return self();
    }
    // Plays count times (−1: endlessly).
    Self SetLoops(int count, LoopType type = LoopType::Restart) const {
        SetLoopsImpl(count, type);
        return self();
    }
    // Runs on unscaled time, so it moves while the time scale is 0.
    Self SetUnscaled(bool unscaled = true) const {
        SetUnscaledImpl(unscaled);
        return self();
    }
    // The object (GameObject or Component id) whose death kills it silently.
    Self SetTarget(ObjectId target) const {
        SetTargetImpl(target);
        return self();
    }
    // When it starts, after its delay.
    Self OnStart(TweenCallback f) const { return Set(detail::CallbackSlot::Start, std::move(f)); }
    // Every frame it moves.
    Self OnUpdate(TweenCallback f) const { return Set(detail::CallbackSlot::Update, std::move(f)); }
    // At the end of every loop.
    Self OnStepComplete(TweenCallback f) const {
        return Set(detail::CallbackSlot::StepComplete, std::move(f));
    }
    // Once, after the last loop.
    Self OnComplete(TweenCallback f) const { return Set(detail::CallbackSlot::Complete, std::move(f)); }

protected:
    using TweenHandle::TweenHandle;

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
    Self Set(detail::CallbackSlot slot, TweenCallback f) const {
        SetCallbackImpl(slot, std::move(f));
        return self();
    }
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    // Default Ease::OutQuad.
    Tween SetEase(Ease ease) const;
    // The duration argument becomes a speed in units per second; the duration follows from the
    // distance to the end value when the tween starts. Not for tweens placed in a sequence.
    Tween SetSpeedBased(bool on = true) const;

private:
    friend class TweenManager;
    Tween(std::uint32_t manager, ObjectId id) : TweenControls(manager, id) {}
};

// A timeline of tweens and callbacks that plays as one. A tween placed in it is driven by the
// sequence only (its own pause, time and delay-before-start are the sequence's business) and
// reads its start value when the sequence reaches its start time. Items can be added only before
// the sequence starts. Loops restart or run backwards (Yoyo); Incremental loops restart.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    // Places the tween at the end of the timeline.
    Sequence Append(Tween tween) const;
    // Places the tween at the start time of the previously appended, joined or inserted item.
    Sequence Join(Tween tween) const;
    // Places the tween at a time of the timeline (seconds from its start).
    Sequence Insert(float atSeconds, Tween tween) const;
    // Lengthens the timeline by seconds of nothing.
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(TweenCallback callback) const;
    Sequence InsertCallback(float atSeconds, TweenCallback callback) const;

private:
    friend class TweenManager;
    Sequence(std::uint32_t manager, ObjectId id) : TweenControls(manager, id) {}
};

// Owns every tween and sequence of one engine (engine.tweens()).
class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Engine hook: advances every running tween and sequence by one frame.
    void Update(float deltaTime, float unscaledDeltaTime);

    // A tween of any value from getter to end over duration seconds. The getter returns a T, the
    // setter takes one; each is kept inline (captures of up to detail::kAccessorBytes).
    template <detail::TweenableValue T, class G, class S>
    Tween To(G&& getter, S&& setter, T end, float duration, ObjectId target = {}) {
        detail::ValueGetter g = detail::WrapGetter<T>(std::forward<G>(getter));
        detail::ValueSetter s = detail::WrapSetter<T>(std::forward<S>(setter));
        if (!g || !s) return MissingAccessors();
        return CreateValue(detail::KindOf<T>(), std::move(g), std::move(s), detail::ToTweenValue(end),
                           duration, target);
    }

    // Shakes a position in the view plane (z never moves) around its start value and returns to
    // it exactly. strength: the largest offset per axis; vibrato: shakes per second; randomness:
    // degrees (0..180) by which each shake may turn away from straight back; snapping: offsets in
    // whole units; fadeOut: the strength falls linearly to 0.
    template <detail::PositionValue T, class G, class S>
    Tween Shake(G&& getter, S&& setter, float duration, Vec2 strength, float vibrato = 10,
                float randomness = 90, bool snapping = false, bool fadeOut = true, ObjectId target = {}) {
        detail::ValueGetter g = detail::WrapGetter<T>(std::forward<G>(getter));
        detail::ValueSetter s = detail::WrapSetter<T>(std::forward<S>(setter));
        if (!g || !s) return MissingAccessors();
        return CreateShake(detail::KindOf<T>(), std::move(g), std::move(s), duration, strength, vibrato,
                           randomness, snapping, fadeOut, target);
    }

    // Moves a position to end with the tween's ease while y rises by power at the top of each of
    // numJumps jumps (a parabola per jump, timed evenly over the duration); ends exactly at end.
    template <detail::PositionValue T, class G, class S>
    Tween Jump(G&& getter, S&& setter, T end, float power, int numJumps, float duration,
               ObjectId target = {}) {
        detail::ValueGetter g = detail::WrapGetter<T>(std::forward<G>(getter));
        detail::ValueSetter s = detail::WrapSetter<T>(std::forward<S>(setter));
        if (!g || !s) return MissingAccessors();
        return CreateJump(detail::KindOf<T>(), std::move(g), std::move(s), detail::ToTweenValue(end), power,
                          numJumps, duration, target);
    }

    Sequence CreateSequence(ObjectId target = {});

    // Whether a tween or sequence of that target is active (nested tweens belong to their
    // sequence and count under the sequence's target).
    bool IsTweening(ObjectId target) const;
    // Kills every tween and sequence of that target; returns how many.
    int Kill(ObjectId target, bool complete = false);
    void KillAll(bool complete = false);
    // Active tweens and sequences, not counting tweens placed in a sequence.
    std::size_t ActiveCount() const { return activeTopLevel_; }

private:
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;
    struct Node;
    struct Item;
    class BusyScope;

    static TweenManager* FromSerial(std::uint32_t serial);
    static Node* Lookup(std::uint32_t serial, ObjectId id, TweenManager** manager = nullptr);
    Tween MissingAccessors();
    Tween CreateValue(detail::TweenValueKind kind, detail::ValueGetter getter, detail::ValueSetter setter,
                      detail::TweenValue end, float duration, ObjectId target);
    Tween CreateShake(detail::TweenValueKind kind, detail::ValueGetter getter, detail::ValueSetter setter,
                      float duration, Vec2 strength, float vibrato, float randomness, bool snapping, bool fadeOut,
                      ObjectId target);
    Tween CreateJump(detail::TweenValueKind kind, detail::ValueGetter getter, detail::ValueSetter setter,
                     detail::TweenValue end, float power, int numJumps, float duration, ObjectId target);
    Node& NewNode(ObjectId target);
    // Defined in tween_node.h, inline: the clock looks up nodes and their targets every frame.
    inline Node* Get(ObjectId id) const;
    inline bool TargetAlive(const Node& n) const;
    // Ends a node at once, calling nothing; its memory is kept until no callback can be running.
    void KillNode(Node& n);
    void ReleaseNode(Node& n);
    void Flush();
    void CompactOrder();
    // Kill(true) of a handle: plays a top-level node through to its end.
    void CompleteNode(Node& n);
    // The time of a node moves on by seconds (its delay first). False once the node is gone.
    bool Advance(Node& n, double seconds);
    bool StartNode(Node& n);
    bool RunLoops(Node& n, double playTime);
    bool Finish(Node& n);
    bool Render(Node& n, int loop, double t);
    detail::TweenValue ValueAt(const Node& n, int loop, double t) const;
    bool RenderSequence(Node& s, int loop, double t);
    bool SequenceForward(Node& s, double to);
    bool SequenceBackward(Node& s, double to);
    bool Rewind(Node& s);
    void SetSilently(Node& child, double local, bool atEnd);
    void Fire(Node& n, detail::CallbackSlot slot);
    bool Adopt(Node& seq, const Tween& tween, double at);
    void AddCallbackItem(Node& seq, double at, TweenCallback callback);

    Engine& engine_;
    std::uint32_t serial_;
    std::vector<std::unique_ptr<Node>> nodes_;  // stable addresses: callbacks may add nodes
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> pendingFree_;    // killed while callbacks may still run on them
    std::vector<ObjectId> order_;               // top-level nodes in creation order
    std::size_t activeTopLevel_ = 0;
    int busy_ = 0;
    bool orderDirty_ = false;  // order_ holds ids of nodes that have gone
    Random shakeRandom_;       // shakes never draw from the game's own random source
};

// Tweens of the current engine's objects (Engine::Current()). Transform tweens target the
// object's id, graphic tweens the component's id.
class Tweens {
public:
    // World position of the pivot.
    static Tween DoMove(GameObject* object, Vec3 worldEnd, float duration);
    static Tween DoLocalMove(GameObject* object, Vec3 localEnd, float duration);
    static Tween DoAnchorPos(GameObject* object, Vec2 end, float duration);
    static Tween DoSizeDelta(GameObject* object, Vec2 end, float duration);
    static Tween DoScale(GameObject* object, float end, float duration);
    static Tween DoScale(GameObject* object, Vec3 end, float duration);
    // Local rotation about the view axis, degrees.
    static Tween DoRotateZ(GameObject* object, float endDegrees, float duration);
    static Tween DoColor(Graphic* graphic, Color end, float duration);
    static Tween DoFade(Graphic* graphic, float endAlpha, float duration);
    static Tween DoFade(CanvasGroup* group, float endAlpha, float duration);
    static Tween DoFillAmount(Image* image, float end, float duration);
    template <detail::TweenableValue T, class G, class S>
    static Tween To(G&& getter, S&& setter, T end, float duration, ObjectId target = {}) {
        TweenManager* m = Manager();
        return m ? m->To<T>(std::forward<G>(getter), std::forward<S>(setter), end, duration, target)
                 : Tween{};
    }
    // Shake of the local position (see TweenManager::Shake).
    static Tween DoShakePosition(GameObject* object, float duration, Vec2 strength, float vibrato = 10,
                                 float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Tween DoShakePosition(GameObject* object, float duration, float strength, float vibrato = 10,
                                 float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Tween DoShakeAnchorPos(GameObject* object, float duration, Vec2 strength, float vibrato = 10,
                                  float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Tween DoShakeAnchorPos(GameObject* object, float duration, float strength, float vibrato = 10,
                                  float randomness = 90, bool snapping = false, bool fadeOut = true);
    // Jump of the world position (see TweenManager::Jump).
    static Tween DoJump(GameObject* object, Vec3 worldEnd, float power, int numJumps, float duration);
    static Tween DoJumpAnchorPos(GameObject* object, Vec2 end, float power, int numJumps, float duration);

    static Sequence CreateSequence(ObjectId target = {});
    static bool IsTweening(ObjectId target);
    static int Kill(ObjectId target, bool complete = false);

private:
    static TweenManager* Manager();
};

}  // namespace numivo
