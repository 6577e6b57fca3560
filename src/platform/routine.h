// Frame-stepped routines on C++20 coroutines. A routine is a member function that returns Routine
// and waits with co_await:
//
//   Routine GameManager::BestScoreRoutine() {
//       bestScoreFlag = true;
//       co_await WaitUntil{[this] { return m_State == GameState::SHOOT; }};
//       ...
//   }
//   co_Best = StartRoutine(BestScoreRoutine());
//
// Waits: NextFrame (the routine phase of the next frame), WaitForSeconds (scaled time),
// WaitUntil (checked at once and then in each routine phase), EndOfFrame (after drawing).
// Pass state as parameters or members: a capturing lambda that is itself the coroutine leaves its
// captures dangling once the lambda object dies.
#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include "platform/coroutine.h"

namespace numivo {

struct NextFrame {};
struct WaitForSeconds {
    float seconds = 0;
};
struct WaitUntil {
    WaitUntil() = default;
    template <class F>
        requires std::is_invocable_r_v<bool, F&>
    WaitUntil(F f) : condition(std::move(f)) {}
    std::function<bool()> condition;
};
struct EndOfFrame {};

enum class RoutineWait { None, NextFrame, Seconds, Until, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;             // scaled time, for Seconds
        long long suspendedFrame = 0;    // frame count when suspended, for NextFrame
        std::function<bool()> condition; // for Until

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Suspend {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(co::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame);
        Suspend await_transform(WaitForSeconds w);
        Suspend await_transform(WaitUntil w);
        Suspend await_transform(EndOfFrame);
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

}  // namespace numivo
