// Input: one pointer (mouse and touch become the same pointer; multi-touch is off), keys, one
// gamepad, the back key (Escape, the gamepad's B, the Android back key) and the confirm keys
// (Space, Enter, the gamepad's A). The shell or the headless runner queues raw events; the engine
// applies them at the start of each frame, at most one change of the pointer's phase and of each
// key per frame, so a press and release that arrive together still take two frames, as they would
// on a device.
//
// A gamepad's buttons are keys of their own (PadA, PadB, PadStart); its left stick is one value,
// x right and y up, each from -1 to 1, given out with the dead zone taken off (padStick), so the
// game never sees a resting stick's drift. Which pad it came from is the shell's business.
//
// Screen coordinates are pixels of the game's view, origin at the bottom-left, y up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace numivo {

enum class Key : std::uint8_t {
    Unknown = 0,
    Escape,  // also the Android back key
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F1,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Shift,  // either shift key
    PadA,
    PadB,  // also the back key
    PadStart,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp, PadStick };
    Type type = Type::PointerMove;
    Vec2 position;  // pointer events; the stick's raw value for PadStick
    Key key = Key::Unknown;
};

class InputState {
public:
    void Queue(const InputEvent& e) { queue_.push_back(e); }
    void QueuePointerDown(Vec2 p) { Queue({InputEvent::Type::PointerDown, p, Key::Unknown}); }
    void QueuePointerMove(Vec2 p) { Queue({InputEvent::Type::PointerMove, p, Key::Unknown}); }
    void QueuePointerUp(Vec2 p) { Queue({InputEvent::Type::PointerUp, p, Key::Unknown}); }
    void QueueKeyDown(Key k) { Queue({InputEvent::Type::KeyDown, {}, k}); }
    void QueueKeyUp(Key k) { Queue({InputEvent::Type::KeyUp, {}, k}); }
    // The left stick's raw position, each axis from -1 to 1 (beyond is taken as the edge, a value
    // that is not a number as the middle).
    void QueuePadStick(Vec2 raw) { Queue({InputEvent::Type::PadStick, raw, Key::Unknown}); }
    // Drops everything queued and releases the pointer, the keys and the stick (focus lost).
    void Reset();
    // Drops what was queued and not applied yet (input that reached a game in the background).
    void DiscardQueued() {
        queue_.clear();
        head_ = 0;
    }

    // Applies queued events for a new frame.
    void BeginFrame();

    // Pointer, touch style.
    int touchCount() const { return touchActive_ ? 1 : 0; }
    Touch GetTouch(int index) const;
    // Pointer, mouse style (button 0 only).
    bool GetMouseButtonDown(int button) const { return button == 0 && touchActive_ && phase_ == TouchPhase::Began; }
    bool GetMouseButton(int button) const {
        return button == 0 && touchActive_ && phase_ != TouchPhase::Ended && phase_ != TouchPhase::Canceled;
    }
    bool GetMouseButtonUp(int button) const {
        return button == 0 && touchActive_ && (phase_ == TouchPhase::Ended || phase_ == TouchPhase::Canceled);
    }
    Vec2 mousePosition() const { return position_; }
    bool pointerDown() const { return GetMouseButton(0); }

    bool GetKeyDown(Key k) const { return keys_[Index(k)].down; }
    bool GetKey(Key k) const { return keys_[Index(k)].held; }
    bool GetKeyUp(Key k) const { return keys_[Index(k)].up; }
    bool GetBackKeyDown() const { return GetKeyDown(Key::Escape) || GetKeyDown(Key::PadB); }
    // The confirm keys: Space, Enter, the gamepad's A.
    bool GetConfirmKeyDown() const {
        return GetKeyDown(Key::Space) || GetKeyDown(Key::Return) || GetKeyDown(Key::PadA);
    }

    // The left stick, x right and y up: zero within the dead zone, and from there out to the rim
    // rising from 0 to 1 in length, in the stick's own direction.
    Vec2 padStick() const { return stick_; }
    // How far from the middle a stick may rest and still count as centred.
    static constexpr float kStickDeadZone = 0.25f;
    // A raw stick position as the game sees it (see padStick).
    static Vec2 StickBeyondDeadZone(Vec2 raw);

private:
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    // Events in arrival order; those before head_ are applied. A vector, not a deque, so that a
    // steady stream of events reuses its storage instead of allocating.
    std::vector<InputEvent> queue_;
    std::size_t head_ = 0;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    bool touchActive_ = false;  // a touch exists this frame (down, or ended this frame)
    TouchPhase phase_ = TouchPhase::Ended;
    Vec2 position_;
    Vec2 previousPosition_;
    Vec2 stick_;
};

// Reads the current engine's input (see Engine::Current).
class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static bool GetKeyDown(Key k);
    static bool GetKey(Key k);
    static bool GetKeyUp(Key k);
    static bool GetBackKeyDown();
    static bool GetConfirmKeyDown();
    static Vec2 padStick();
};

}  // namespace numivo
