// The inline callable that keeps tween callbacks and value accessors off the heap: what it holds
// is called, moved and destroyed exactly once each, an empty one stays quiet, and what does not
// fit is refused at compile time.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/inline_function.h"

using numivo::InlineFunction;

namespace {

// Counts the live copies of a capture, so a leak or a double destruction shows.
struct Counted {
    static inline int live = 0;
    int value;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    Counted(Counted&& o) noexcept : value(o.value) { ++live; }
    ~Counted() { --live; }
};

}  // namespace

TEST(InlineFunction, CallsWhatItHoldsWithItsArgumentsAndKeepsItsStateBetweenCalls) {
    int total = 0;
    InlineFunction<int(int), 16> add = [&total, calls = 0](int n) mutable {
        total += n;
        return ++calls;
    };
    ASSERT_TRUE(add);
    EXPECT_EQ(add(5), 1);
    EXPECT_EQ(add(7), 2);
    EXPECT_EQ(total, 12);

    // Move-only captures are fine: nothing is ever copied.
    InlineFunction<std::string(), 16> owner = [p = std::make_unique<std::string>("held")] { return *p; };
    EXPECT_EQ(owner(), "held");

    // A std::function fits whole in room for six pointers, and so does a capture of exactly N bytes.
    std::function<int()> wrapped = [] { return 3; };
    InlineFunction<int(), 48> fromFunction = wrapped;
    EXPECT_EQ(fromFunction(), 3);
    std::array<char, 48> bytes{};
    bytes[47] = 9;
    InlineFunction<int(), 48> full = [bytes] { return bytes[47]; };
    EXPECT_EQ(full(), 9);
}

TEST(InlineFunction, EveryCaptureIsDestroyedOnceThroughMovesSwapsAndReassignment) {
    ASSERT_EQ(Counted::live, 0);
    {
        InlineFunction<int(), 24> a = [c = Counted(1)] { return c.value; };
        InlineFunction<int(), 24> b = [c = Counted(2)] { return c.value; };
        EXPECT_EQ(Counted::live, 2);

        InlineFunction<int(), 24> moved = std::move(a);
        EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from one is empty
        EXPECT_EQ(moved(), 1);
        EXPECT_EQ(Counted::live, 2);

        moved.swap(b);
        EXPECT_EQ(moved(), 2);
        EXPECT_EQ(b(), 1);
        EXPECT_EQ(Counted::live, 2);

        b = std::move(moved);  // b's old capture goes, moved's comes
        EXPECT_EQ(b(), 2);
        EXPECT_EQ(Counted::live, 1);

        b = [c = Counted(3)] { return c.value; };
        EXPECT_EQ(b(), 3);
        EXPECT_EQ(Counted::live, 1);

        b = nullptr;
        EXPECT_FALSE(b);
        EXPECT_EQ(Counted::live, 0);

        // Moving into itself keeps it.
        InlineFunction<int(), 24> self = [c = Counted(4)] { return c.value; };
        InlineFunction<int(), 24>& alias = self;
        self = std::move(alias);
        EXPECT_EQ(self(), 4);
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(InlineFunction, EmptyOnesTestFalseAndCallingThemDoesNothing) {
    std::function<int()> none;
    int (*nothing)() = nullptr;
    struct Case {
        const char* what;
        InlineFunction<int(), 48> f;
    };
    Case cases[] = {
        {"default", {}}, {"nullptr", nullptr}, {"empty std::function", none}, {"null pointer", nothing}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.f);
        EXPECT_EQ(c.f(), 0);  // a value-initialised result, no throw, no crash
    }
    InlineFunction<void(int&), 8> quiet;
    int untouched = 7;
    quiet(untouched);
    EXPECT_EQ(untouched, 7);
}

TEST(InlineFunction, RefusesAtCompileTimeWhatWouldNeedTheHeap) {
    auto big = [bytes = std::array<char, 49>{}] { return bytes[0]; };
    auto fits = [bytes = std::array<char, 48>{}] { return bytes[0]; };
    static_assert(!std::is_constructible_v<InlineFunction<char(), 48>, decltype(big)>);
    static_assert(std::is_constructible_v<InlineFunction<char(), 48>, decltype(fits)>);
    struct alignas(32) Wide {
        char c;
        char operator()() const { return c; }
    };
    static_assert(!std::is_constructible_v<InlineFunction<char(), 64>, Wide>);
    struct ThrowingMove {
        ThrowingMove() = default;
        ThrowingMove(ThrowingMove&&) noexcept(false) {}
        void operator()() const {}
    };
    static_assert(!std::is_constructible_v<InlineFunction<void(), 16>, ThrowingMove>);
    // Nor does it take what cannot be called with its arguments.
    static_assert(!std::is_constructible_v<InlineFunction<void(int), 16>, void (*)(const char*)>);
    SUCCEED();
}
