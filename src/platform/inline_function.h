// InlineFunction<R(Args...), N>: a move-only callable that keeps what it wraps inside itself, in N
// bytes, and so never touches the heap. A lambda whose captures do not fit, or that needs a
// stricter alignment than a pointer's or a move that may throw, does not compile (FitsInline): the
// fix is a smaller capture (a handle or a pointer to the state), never a silent allocation.
//
// Tweens keep their callbacks and value accessors in these (tween.h), so a merge's swell or a
// flying coin costs the heap nothing once the tween pool has its nodes. An empty one (made from
// nullptr, or from an empty std::function or a null function pointer) tests false; calling an
// empty one does nothing and returns a value-initialised R. Depends on the standard library only.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace numivo {

// Whether a callable of type F can be kept in N bytes of an InlineFunction: small enough, aligned
// no more strictly than a pointer, and moved without throwing.
template <class F, std::size_t N>
concept FitsInline = sizeof(F) <= N &&
                     alignof(F) <= alignof(void*) && std::is_nothrow_move_constructible_v<F>;

template <class Signature, std::size_t N>
class InlineFunction;

template <class R, class... Args, std::size_t N>
class InlineFunction<R(Args...), N> {
public:
    static constexpr std::size_t kCapacity = N;

    // What it takes: a callable with these arguments and result that fits (FitsInline), other than
    // an InlineFunction itself or nullptr.
    template <class F>
    static constexpr bool kTakes =
        !std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
        !std::is_null_pointer_v<std::remove_cvref_t<F>> &&
        std::is_invocable_r_v<R, std::decay_t<F>&, Args...> && FitsInline<std::decay_t<F>, N>;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    // A callable that does not fit is no candidate: the compiler names kTakes as the reason.
    template <class F>
    requires kTakes<F> InlineFunction(
        F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert as to std::function
        using Stored = std::decay_t<F>;
        if constexpr (std::is_constructible_v<bool, const Stored&>) {
            if (!static_cast<bool>(f)) return;  // an empty std::function or a null pointer: empty
        }
        ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(f));
        ops_ = &kOps<Stored>;
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <class F>
    requires kTakes<F> InlineFunction& operator=(F&& f) { return *this = InlineFunction(std::forward<F>(f)); }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    R operator()(Args... args) const {
        if (!ops_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    // Exchanges the two callables (their captures move; nothing is allocated).
    void swap(InlineFunction& other) noexcept {
        InlineFunction held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

private:
    struct Ops {
        R (*invoke)(void* self, Args&&... args);
        void (*moveTo)(void* from, void* to) noexcept;  // move-constructs at to, destroys from
        void (*destroy)(void* self) noexcept;
    };
    template <class F>
    static constexpr Ops kOps{
        [](void* self, Args&&... args) -> R {
            return std::invoke(*static_cast<F*>(self), std::forward<Args>(args)...);
        },
        [](void* from, void* to) noexcept {
            F* f = static_cast<F*>(from);
            ::new (to) F(std::move(*f));
            f->~F();
        },
        [](void* self) noexcept { static_cast<F*>(self)->~F(); },
    };

    void Reset() noexcept {
        if (ops_) std::exchange(ops_, nullptr)->destroy(storage_);
    }
    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->moveTo(other.storage_, storage_);
        ops_ = std::exchange(other.ops_, nullptr);
    }

    alignas(void*) unsigned char storage_[N > 0 ? N : 1];
    const Ops* ops_ = nullptr;
};

}  // namespace numivo
