/*
 * Turns a queue of raw events into the pointer, key and stick state of one frame. BeginFrame
 * clears the previous frame's edges, then applies events from head_ on, until one would change the
 * pointer's phase or the same key a second time; that event and those behind it wait for the next
 * frame. The queries read only the stored state, so they agree with each other until BeginFrame or
 * Reset runs again. The static Input functions pass each call to the current engine's InputState
 * and so need an engine to be current.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace numivo {

Vec2 InputState::StickBeyondDeadZone(Vec2 raw) {
    float x = std::isfinite(raw.x) ? std::clamp(raw.x, -1.0f, 1.0f) : 0.0f;
    float y = std::isfinite(raw.y) ? std::clamp(raw.y, -1.0f, 1.0f) : 0.0f;
    // A round dead zone, so that a diagonal rest is as quiet as a straight one; the corners of
    // the square the axes span are the rim too.
    const float length = std::sqrt(x * x + y * y);
    // This exit also keeps a zero length out of the divisions below. A raw {0.625, 0} gives beyond
    // = 0.375 / 0.75 = 0.5 and so {0.5, 0}; a corner {1, 1} has length 1.41, counts as 1, and
    // gives about {0.71, 0.71}.
    if (length <= kStickDeadZone) return {};
    const float beyond = (std::min(1.0f, length) - kStickDeadZone) / (1 - kStickDeadZone);
    return {x * beyond / length, y * beyond / length};
}

void InputState::Reset() {
    queue_.clear();
    head_ = 0;
    // Held keys are let go without an up edge; a KeyUp that arrives later finds held false and
    // changes nothing.
    for (KeyState& k : keys_) k = {};
    stick_ = {};
    // touchActive_ stays true here, so the cancelled touch can be read until the next BeginFrame
    // removes it.
    if (touchActive_ && phase_ != TouchPhase::Ended && phase_ != TouchPhase::Canceled) {
        // A held pointer is cancelled, so nothing treats it as a release on a target.
        phase_ = TouchPhase::Canceled;
    } else {
        touchActive_ = false;
    }
}

void InputState::BeginFrame() {
    for (KeyState& k : keys_) k.down = k.up = false;
    // A touch that ended last frame is gone now.
    if (touchActive_ && (phase_ == TouchPhase::Ended || phase_ == TouchPhase::Canceled)) touchActive_ = false;
    // Taken before any event is applied, so that deltaPosition covers all the moves of the frame.
    previousPosition_ = position_;
    bool pointerChanged = false;  // began, ended or cancelled this frame
    bool moved = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyChanged{};

    while (head_ < queue_.size()) {
        const InputEvent& e = queue_[head_];
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                // Leaving by goto skips ++head_, so this same event is the first one applied next
                // frame.
                if (pointerChanged) goto next_frame;
                if (touchActive_) break;  // multi-touch is off: a second press is ignored
                touchActive_ = true;
                phase_ = TouchPhase::Began;
                // Setting both positions starts a press with a zero delta instead of a jump from
                // where the pointer was last.
                position_ = previousPosition_ = e.position;
                pointerChanged = true;
                break;
            case InputEvent::Type::PointerMove:
                // A move after a release waits, so the ended touch keeps the position it was
                // released at. After a press it is applied at once, and the phase stays Began.
                if (pointerChanged && touchActive_ && phase_ != TouchPhase::Began) goto next_frame;
                position_ = e.position;
                moved = true;
                break;
            case InputEvent::Type::PointerUp:
            case InputEvent::Type::PointerCancel:
                if (pointerChanged) goto next_frame;
                if (!touchActive_) break;
                position_ = e.type == InputEvent::Type::PointerUp ? e.position : position_;
                phase_ = e.type == InputEvent::Type::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
                pointerChanged = true;
                break;
            case InputEvent::Type::KeyDown:
            case InputEvent::Type::KeyUp: {
                std::size_t i = Index(e.key);
                // With KeyDown and KeyUp of one key queued together, the first frame applies the
                // press and stops here, and the second applies the release. A KeyDown for a key
                // already held marks no change, so it does not use up the frame.
                if (keyChanged[i]) goto next_frame;
                KeyState& k = keys_[i];
                bool down = e.type == InputEvent::Type::KeyDown;
                if (down && !k.held) {
                    k.held = k.down = true;
                    keyChanged[i] = true;
                } else if (!down && k.held) {
                    k.held = false;
                    k.up = true;
                    keyChanged[i] = true;
                }
                break;
            }
            case InputEvent::Type::PadStick:
                // Only the latest position counts: a stick reports far more often than frames pass.
                stick_ = StickBeyondDeadZone(e.position);
                break;
        }
        ++head_;
    }
next_frame:
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ >= 64) {
        // Erasing shifts the waiting events to the front, so it is put off until at least 64
        // applied ones can go at once.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    // Began lasts one frame: without a new change it becomes Moved or Stationary here. Moves that
    // end where the frame started count as Stationary.
    if (touchActive_ && !pointerChanged) {
        phase_ = (moved && position_ != previousPosition_) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
}

Touch InputState::GetTouch(int index) const {
    Touch t;
    // The default Touch returned here has phase Began, so callers must check touchCount first.
    if (index != 0 || !touchActive_) return t;
    t.fingerId = 0;
    t.position = position_;
    t.deltaPosition = position_ - previousPosition_;
    t.phase = phase_;
    return t;
}

int Input::touchCount() { return Engine::Current()->input().touchCount(); }
Touch Input::GetTouch(int index) { return Engine::Current()->input().GetTouch(index); }
bool Input::GetMouseButtonDown(int b) { return Engine::Current()->input().GetMouseButtonDown(b); }
bool Input::GetMouseButton(int b) { return Engine::Current()->input().GetMouseButton(b); }
bool Input::GetMouseButtonUp(int b) { return Engine::Current()->input().GetMouseButtonUp(b); }
Vec2 Input::mousePosition() { return Engine::Current()->input().mousePosition(); }
bool Input::GetKeyDown(Key k) { return Engine::Current()->input().GetKeyDown(k); }
bool Input::GetKey(Key k) { return Engine::Current()->input().GetKey(k); }
bool Input::GetKeyUp(Key k) { return Engine::Current()->input().GetKeyUp(k); }
bool Input::GetBackKeyDown() { return Engine::Current()->input().GetBackKeyDown(); }
bool Input::GetConfirmKeyDown() {
    return Engine::Current()->input().GetConfirmKeyDown();
}
Vec2 Input::padStick() {
    return Engine::Current()->input().padStick();
}

}  // namespace numivo
