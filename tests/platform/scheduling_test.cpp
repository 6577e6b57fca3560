// Delayed calls by name and routines: the two ways the game sequences things over time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/routine.h"
#include "platform/tween.h"

using namespace numivo;

namespace {

// StepSeconds turns seconds into frames at 60 per second, so this length and that factor have to
// change together.
constexpr float kFrame = 1.0f / 60.0f;

class Caller : public Component {
public:
    NUMIVO_CALLABLES();
    std::vector<std::string> calls;
    void GoRevive() { calls.push_back("GoRevive@" + std::to_string(Time::frameCount())); }
    void GoResult() { calls.push_back("GoResult"); }
    void Chain() {
        calls.push_back("Chain");
        Invoke("GoResult", 0);
    }
    void CancelOther() {
        calls.push_back("CancelOther");
        CancelInvoke("GoResult");
    }
};

const CallTable& Caller::Callables() const {
    // Built on the first call and then shared by all instances. A method missing from this list
    // can't be reached by name: Invoke with it counts as a programming error, so a new one needs
    // its own NUMIVO_BIND here.
    static const CallTable table(&Component::Callables(),
                                 {NUMIVO_BIND(Caller, GoRevive), NUMIVO_BIND(Caller, GoResult), NUMIVO_BIND(Caller, Chain),
                                  NUMIVO_BIND(Caller, CancelOther)});
    return table;
}

// A derived class reaches its base's names through the chained table.
class DerivedCaller : public Caller {
public:
    NUMIVO_CALLABLES();
    void Own() { calls.push_back("Own"); }
};

const CallTable& DerivedCaller::Callables() const {
    static const CallTable table(&Caller::Callables(), {NUMIVO_BIND(DerivedCaller, Own)});
    return table;
}

void StepSeconds(Engine& e, float seconds) {
    // The half rounds to the nearest whole frame, so a product just under a whole number doesn't
    // lose one: 0.2 s gives 12 frames, 0.45 s gives 27.
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

}  // namespace

TEST(Invoke, RunsOnScaledTimeInDueOrder) {
    Engine e;
    auto* c = e.CreateObject("GM")->AddComponent<Caller>();
    // Scheduled later-due first, so the final order can only come from the due times and not from
    // the order of the Invoke calls.
    c->Invoke("GoResult", 0.5f);
    c->Invoke("GoRevive", 0.25f);
    EXPECT_TRUE(c->IsInvoking("GoRevive"));
    EXPECT_TRUE(c->IsInvoking());
    EXPECT_FALSE(c->IsInvoking("Chain"));
    StepSeconds(e, 0.2f);
    EXPECT_TRUE(c->calls.empty());
    // Time scale 0 (an advertisement on screen) holds the calls back.
    Time::SetTimeScale(0);
    StepSeconds(e, 5);
    EXPECT_TRUE(c->calls.empty());
    Time::SetTimeScale(1);
    // 24 more frames bring scaled time to 0.6 s, past both delays; the 5 s at scale 0 count for
    // nothing.
    StepSeconds(e, 0.4f);
    ASSERT_EQ(c->calls.size(), 2u);
    EXPECT_EQ(c->calls[0].rfind("GoRevive@", 0), 0u);
    EXPECT_EQ(c->calls[1], "GoResult");
    EXPECT_FALSE(c->IsInvoking());
}

TEST(Invoke, CancelAndCallsMadeFromCalls) {
    Engine e;
    auto* c = e.CreateObject("GM")->AddComponent<Caller>();
    c->Invoke("GoRevive", 0.1f);
    c->Invoke("GoResult", 0.1f);
    c->CancelInvoke("GoRevive");
    StepSeconds(e, 0.2f);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"GoResult"}));

    // A call that schedules another with no delay runs it in the next frame's call phase.
    c->calls.clear();
    c->Invoke("Chain", 0);
    // GoResult must wait for the next Step although its delay is 0. If it ran in this phase, a
    // method that invokes itself with no delay would keep the frame from ever ending.
    e.Step(kFrame);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"Chain"}));
    e.Step(kFrame);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"Chain", "GoResult"}));

    // A call due in the same frame can cancel one that is due after it.
    c->calls.clear();
    // The two calls tie at 0.1 s and run in the order they were scheduled. Swapped, GoResult would
    // be logged before the cancel could stop it.
    c->Invoke("CancelOther", 0.1f);
    c->Invoke("GoResult", 0.1f);
    StepSeconds(e, 0.2f);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"CancelOther"}));
}

TEST(Invoke, DeadTargetIsNeverCalledAndBaseNamesResolve) {
    Engine e;
    GameObject* go = e.CreateObject("GM");
    auto* d = go->AddComponent<DerivedCaller>();
    d->Invoke("Own", 0);
    d->Invoke("GoResult", 0);
    e.Step(kFrame);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"Own", "GoResult"}));
    d->Invoke("GoResult", 0.1f);
    e.Destroy(go);
    StepSeconds(e, 0.5f);  // would crash under the sanitizers if the call reached the dead object
    // The count is the engine's own, so the call has been dropped and isn't merely skipped and
    // kept.
    EXPECT_EQ(e.pendingInvokeCount(), 0u);
}

TEST(Invoke, UnknownNameIsAProgrammingError) {
    Engine e;
    auto* c = e.CreateObject("GM")->AddComponent<Caller>();
    std::vector<std::string> errors;
    // Replaces the default reaction, which in debug builds aborts the process. The handler refers
    // to the local errors, so the old one has to be back before that vector goes away; it is
    // restored ahead of the ASSERT, which can leave the test early.
    auto old = SetProgrammingErrorHandler([&](std::string_view m) { errors.emplace_back(m); });
    c->Invoke("GoRevice", 0.5f);
    SetProgrammingErrorHandler(old);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GoRevice"), std::string::npos);
    EXPECT_FALSE(c->IsInvoking());
}

TEST(InvokeDeathTest, UnknownNameAbortsInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds log instead";
#else
    EXPECT_DEATH(
        {
            Engine e;
            e.CreateObject("GM")->AddComponent<Caller>()->Invoke("NoSuchMethod", 0);
        },
        "NoSuchMethod");
#endif
}

// ---- routines ---------------------------------------------------------------------------------

namespace {

class Runner : public Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    RoutineHandle inner;

    Routine Steps() {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{0.5f};
        log.push_back("seconds@" + std::to_string(Time::frameCount()));
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("until@" + std::to_string(Time::frameCount()));
        co_await EndOfFrame{};
        log.push_back("end");
    }
    Routine UntilAlreadyTrue() {
        co_await WaitUntil{[] { return true; }};
        log.push_back("at once");
    }
    // The name is taken by value because the coroutine keeps its own copy of a value parameter. A
    // reference would dangle after the first wait, when the string made from the caller's literal
    // is gone.
    Routine Forever(std::string name) {
        for (;;) {
            log.push_back(name);
            co_await NextFrame{};
        }
    }
    Routine StopsItself() {
        co_await NextFrame{};  // by now the caller holds our handle
        log.push_back("self");
        // The stop returns into the very routine it ends, so the body still runs on to the next
        // co_await, and there it stays.
        StopRoutine(inner);
        co_await NextFrame{};
        log.push_back("never");
    }
};

}  // namespace

TEST(Routine, WaitsInOrder) {
    Engine e;
    auto* r = e.CreateObject("R")->AddComponent<Runner>();
    e.Step(kFrame);  // frame 1
    r->StartRoutine(r->Steps());
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin@1"}));
    e.Step(kFrame);
    EXPECT_EQ(r->log.back(), "next@2");
    // 27 frames, 0.45 s: the half-second wait must still hold. The 6 that follow make 0.55 s, and
    // it is over.
    StepSeconds(e, 0.45f);
    EXPECT_EQ(r->log.back(), "next@2");
    StepSeconds(e, 0.1f);
    EXPECT_EQ(r->log.back().rfind("seconds@", 0), 0u);
    StepSeconds(e, 1);
    EXPECT_EQ(r->log.back().rfind("seconds@", 0), 0u);
    r->flag = true;
    e.Step(kFrame);
    EXPECT_EQ(r->log.back(), "end");  // the end-of-frame wait ends in the same frame
    EXPECT_EQ(e.runningRoutineCount(), 0u);
}

TEST(Routine, WaitUntilThatAlreadyHoldsGoesOnAtOnce) {
    Engine e;
    auto* r = e.CreateObject("R")->AddComponent<Runner>();
    r->StartRoutine(r->UntilAlreadyTrue());
    // No Step has run, so the condition is tested before the routine is ever suspended, and the
    // body ends inside StartRoutine.
    EXPECT_EQ(r->log, (std::vector<std::string>{"at once"}));
    EXPECT_EQ(e.runningRoutineCount(), 0u);
}

TEST(Routine, StopByHandleFromOutsideAndInsideAndWithItsObject) {
    Engine e;
    GameObject* go = e.CreateObject("R");
    auto* r = go->AddComponent<Runner>();
    RoutineHandle a = r->StartRoutine(r->Forever("a"));
    RoutineHandle b = r->StartRoutine(r->Forever("b"));
    e.Step(kFrame);
    r->StopRoutine(a);
    r->StopRoutine(a);  // a stale handle does nothing
    e.Step(kFrame);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a", "b", "a", "b", "b"}));

    r->log.clear();
    r->inner = r->StartRoutine(r->StopsItself());
    e.Step(kFrame);
    e.Step(kFrame);
    // b is still running and logs in every frame, so the entries are counted instead of comparing
    // the whole log.
    EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "self"), 1);
    EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "never"), 0);

    e.Destroy(go);  // b ends with its object
    e.Step(kFrame);
    EXPECT_EQ(e.runningRoutineCount(), 0u);
    (void)b;
}

// ---- the application in the background ------------------------------------------------------

namespace {

class Ticker : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace

TEST(Background, NoFrameOfTheGameRunsAndItGoesOnWhereItWas) {
    Engine e;
    // One minute before midnight, so the 120 s in the background also carry the clock into the
    // next day.
    e.clock().SetFixedStart({2026, 12, 24, 23, 59, 0});
    GameObject* go = e.CreateObject("GM");
    auto* ticker = go->AddComponent<Ticker>();
    auto* caller = go->AddComponent<Caller>();
    auto* runner = go->AddComponent<Runner>();
    float scaled = 0, unscaled = 0;
    Tweens::To<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f);
    // This one ignores the time scale, so it would give away a pause that only set the scale to 0.
    Tweens::To<float>([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetUnscaled();
    caller->Invoke("GoResult", 0.5f);
    runner->StartRoutine(runner->Steps());
    int background = 0;
    // Owned by ticker: the work is to run once per Step while the application is paused and to
    // stop when ticker dies.
    e.RunInBackground(ticker, [&] { ++background; });
    // One played frame gets both tweens and the routine going, so the values taken below would
    // show any movement in the background.
    e.Step(kFrame);
    const double time = e.time().time;
    const long long frame = e.time().frameCount;
    const int updates = ticker->updates;
    const std::size_t log = runner->log.size();
    const float scaledBefore = scaled, unscaledBefore = unscaled;
    EXPECT_EQ(background, 0) << "background work is for the background only";

    e.SetApplicationPause(true);
    e.input().QueueKeyDown(Key::Escape);  // reaches the sleeping game: never applied
    StepSeconds(e, 120);
    EXPECT_EQ(e.time().time, time);
    EXPECT_EQ(e.time().frameCount, frame);
    EXPECT_EQ(ticker->updates, updates);
    EXPECT_TRUE(caller->calls.empty());
    EXPECT_EQ(runner->log.size(), log);
    EXPECT_EQ(scaled, scaledBefore);
    EXPECT_EQ(unscaled, unscaledBefore);
    EXPECT_EQ(background, 120 * 60);
    EXPECT_EQ(e.clock().Now().ToString(), "2026-12-25T00:01:00") << "the wall clock goes on";

    e.SetApplicationPause(false);
    e.Step(kFrame);
    EXPECT_FALSE(Input::GetBackKeyDown());
    EXPECT_EQ(ticker->updates, updates + 1);
    EXPECT_EQ(e.time().frameCount, frame + 1);
    // 30 frames, 32 played in all with the one before the pause and the one after it: about 0.53
    // s, past the call's 0.5 s.
    StepSeconds(e, 0.5f);
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"GoResult"})) << "due half a second of play later";
    EXPECT_EQ(background, 120 * 60);

    // The work ends with its owner.
    e.Destroy(go);
    e.Step(kFrame);
    e.SetApplicationPause(true);
    e.Step(kFrame);
    EXPECT_EQ(background, 120 * 60);
}
