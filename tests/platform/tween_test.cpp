// Tweens and sequences: exact ends, delays, loops, time scale, dead targets, kills and callbacks
// that change the tween list while it runs, speed-based moves, sequence timelines, shakes, jumps
// and the Tweens facade on real objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace numivo;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StepSeconds(Engine& e, float seconds, float dt = kFrame) {
    int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) e.Step(dt);
}

// One engine and a few plain values to tween, with a log of what the callbacks saw.
struct TweenFixture : ::testing::Test {
    Engine engine{{1080, 1920, 7}};
    TweenManager& tweens = engine.tweens();
    float value = 0;
    float other = 0;
    std::vector<std::string> log;

    Tween ToValue(float end, float duration) {
        return tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    Tween ToOther(float end, float duration) {
        return tweens.To<float>([this] { return other; }, [this](float v) { other = v; }, end, duration);
    }
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
};

}  // namespace

// ---- ease curves ------------------------------------------------------------------------------

TEST(Ease, EndsAreExactAndInOutCurvesMirror) {
    struct Family {
        Ease in, out, inOut;
        bool squeezed;  // InOut is In and Out at double speed (Back and Elastic use stronger constants)
    };
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
    };
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(ApplyEase(e, 0), 0.0f);
        EXPECT_EQ(ApplyEase(e, 1), 1.0f);
        EXPECT_EQ(ApplyEase(e, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(ApplyEase(e, 3), 1.0f);
    }
    for (const Family& f : families) {
        SCOPED_TRACE(static_cast<int>(f.in));
        EXPECT_NEAR(ApplyEase(f.inOut, 0.5f), 0.5f, 1e-5f);
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // Out is In played backwards; InOut turns about its middle.
            EXPECT_NEAR(ApplyEase(f.out, t), 1 - ApplyEase(f.in, 1 - t), 1e-5f) << t;
            EXPECT_NEAR(ApplyEase(f.inOut, t), 1 - ApplyEase(f.inOut, 1 - t), 1e-5f) << t;
            if (f.squeezed && t < 0.5f) {
                EXPECT_NEAR(ApplyEase(f.inOut, t), ApplyEase(f.in, 2 * t) / 2, 1e-5f) << t;
            }
        }
    }
    EXPECT_FLOAT_EQ(ApplyEase(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ApplyEase(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1.0f);  // the overshoot the prize picture pops with
    EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0.0f);
}

// ---- single tweens ----------------------------------------------------------------------------

TEST_F(TweenFixture, ReachesTheExactEndAndCompletesOnce) {
    value = 3;
    Tween t = ToValue(7.3f, 0.5f)
                  .OnStart(Note("start"))
                  .OnUpdate(Note("update"))
                  .OnStepComplete(Note("step"))
                  .OnComplete(Note("complete"));
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
    float previous = value;
    for (int frame = 0; frame < 29; ++frame) {
        engine.Step(kFrame);
        EXPECT_GT(value, previous);
        EXPECT_LT(value, 7.3f);
        previous = value;
    }
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(Count("complete"), 0);
    StepSeconds(engine, 0.5f);
    EXPECT_EQ(value, 7.3f);  // bit for bit
    EXPECT_EQ(Count("start"), 1);
    EXPECT_EQ(Count("step"), 1);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(Count("update"), 30);  // only frames in which it moved
    EXPECT_EQ(log.front(), "start");
    EXPECT_EQ(log.back(), "complete");
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // A count-up: integers from 0 to the score, never going back, ending on the score.
    int shown = 0, last = 0;
    bool monotonic = true;
    tweens.To<int>([&] { return shown; },
                   [&](int v) {
                       monotonic = monotonic && v >= last;
                       last = shown = v;
                   },
                   123457, 1.019f);
    StepSeconds(engine, 1.1f);
    EXPECT_EQ(shown, 123457);
    EXPECT_TRUE(monotonic);
}

TEST_F(TweenFixture, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
    Tween t = ToValue(10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart(Note("start"));
    StepSeconds(engine, 0.4f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.Elapsed(), 0.0f);
    EXPECT_TRUE(log.empty());
    value = 2;  // the game moves it meanwhile: the tween starts from here
    StepSeconds(engine, 0.35f);
    EXPECT_EQ(Count("start"), 1);
    EXPECT_NEAR(t.Elapsed(), 0.25f, 0.02f);
    EXPECT_NEAR(value, 6.0f, 0.4f);
    StepSeconds(engine, 0.5f);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenFixture, TimeScaleZeroHoldsScaledTweensButNotUnscaledOnes) {
    Tween scaled = ToValue(1, 0.5f);
    Tween unscaled = ToOther(1, 0.5f).SetUnscaled();
    StepSeconds(engine, 0.1f);
    float held = value;
    EXPECT_GT(held, 0.0f);
    engine.time().timeScale = 0;  // an advertisement is on screen
    StepSeconds(engine, 2);
    EXPECT_EQ(value, held);
    EXPECT_EQ(other, 1.0f);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_FALSE(unscaled.IsActive());
    engine.time().timeScale = 1;
    StepSeconds(engine, 0.5f);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenFixture, LoopsAtTheirBoundaries) {
    struct Case {
        LoopType type;
        std::vector<float> perFrame;    // after each eighth of a second
        std::vector<float> atStepEnds;  // what OnStepComplete sees
    };
    // Three loops of a quarter second, 0 to 8, linear; each frame is half a loop.
    const Case cases[] = {
        {LoopType::Restart, {4, 0, 4, 0, 4, 8}, {8, 8, 8}},
        {LoopType::Yoyo, {4, 8, 4, 0, 4, 8}, {8, 0, 8}},
        {LoopType::Incremental, {4, 8, 12, 16, 20, 24}, {8, 16, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        value = 0;
        std::vector<float> seen, steps;
        int completes = 0;
        Tween t = ToValue(8, 0.25f).SetEase(Ease::Linear).SetLoops(3, c.type);
        t.OnStepComplete([&] { steps.push_back(value); }).OnComplete([&] { ++completes; });
        for (int i = 0; i < 6; ++i) {
            engine.Step(0.125f);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.perFrame);
        EXPECT_EQ(steps, c.atStepEnds);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenFixture, DeadTargetEndsTheTweenSilently) {
    GameObject* block = engine.CreateObject("Hexagon");
    auto* image = block->AddComponent<Image>();
    int writes = 0;
    Tween byObject = tweens.To<float>([&] { return value; },
                                      [&](float v) {
                                          value = v;
                                          ++writes;
                                      },
                                      1, 1, block->id());
    byObject.OnUpdate(Note("update")).OnComplete(Note("complete")).OnStepComplete(Note("step"));
    Tween byComponent = Tweens::DoFade(image, 0, 1).OnComplete(Note("complete"));
    Tween waiting = Tweens::DoScale(block, 2, 1).SetDelay(0.5f).OnStart(Note("start"));
    StepSeconds(engine, 0.2f);
    int writesBefore = writes;
    log.clear();
    engine.Destroy(block);
    // Gone at once, before the tween phase removes them.
    EXPECT_FALSE(Tweens::IsTweening(block->id()));
    EXPECT_FALSE(byComponent.IsActive());
    StepSeconds(engine, 2);  // the object is freed meanwhile: any write would be caught
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(writes, writesBefore);
    EXPECT_FALSE(byObject.IsActive());
    EXPECT_FALSE(byComponent.IsActive());
    EXPECT_FALSE(waiting.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, KillStopsWhereItIsKillTrueJumpsToTheEnd) {
    Tween stopped = ToValue(10, 1).OnComplete(Note("stopped done"));
    Tween finished =
        ToOther(10, 1).SetLoops(3).OnStepComplete(Note("step")).OnComplete(Note("finished done"));
    StepSeconds(engine, 0.3f);
    float mid = value;
    stopped.Kill();
    finished.Kill(true);
    EXPECT_EQ(value, mid);
    EXPECT_EQ(other, 10.0f);
    EXPECT_EQ(Count("stopped done"), 0);
    EXPECT_EQ(Count("finished done"), 1);
    EXPECT_EQ(Count("step"), 3);  // the loop ends it jumped past
    stopped.Kill(true);           // stale handles do nothing
    finished.Complete();
    EXPECT_EQ(Count("finished done"), 1);
    EXPECT_EQ(value, mid);

    // An endless yoyo completes at the end of the loop it is in: halfway back, it lands on its start.
    value = 0;
    Tween endless = ToValue(4, 0.25f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("endless done"));
    StepSeconds(engine, 0.375f, 0.125f);
    endless.Complete();
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(Count("endless done"), 1);

    // Completing one that waits for its delay starts it first.
    value = 1;
    Tween waiting = ToValue(5, 1).SetDelay(3).OnStart(Note("late start"));
    waiting.Complete();
    EXPECT_EQ(Count("late start"), 1);
    EXPECT_EQ(value, 5.0f);

    // A stale handle never reaches the tween that reuses its slot.
    Tween reused = ToValue(9, 1);
    stopped.Pause();
    waiting.Kill();
    EXPECT_TRUE(reused.IsPlaying());
    EXPECT_NE(reused, waiting);

    // By target: counted, and only that target's tweens.
    ObjectId target = engine.CreateObject("Cell")->id();
    ToValue(3, 1).SetTarget(target);
    ToOther(3, 1).SetTarget(target).OnComplete(Note("by target"));
    EXPECT_TRUE(tweens.IsTweening(target));
    EXPECT_EQ(tweens.Kill(target, true), 2);
    EXPECT_FALSE(tweens.IsTweening(target));
    EXPECT_EQ(Count("by target"), 1);
    EXPECT_TRUE(reused.IsActive());
    tweens.KillAll();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, CallbacksMayKillCreateAndCompleteTweensWhileTheyRun) {
    Tween later, chained;
    // The first tween's completion kills one that comes after it in the same frame and starts a
    // new one.
    Tween first = ToValue(1, 0.1f).OnComplete([&] {
        log.push_back("first done");
        later.Kill();
        chained = ToValue(2, 0.1f).OnComplete(Note("chained done"));
        EXPECT_FALSE(first.IsActive());  // already removed while its callback runs
    });
    later = ToOther(100, 1).OnUpdate(Note("later moved"));
    StepSeconds(engine, 0.1f);
    EXPECT_EQ(Count("first done"), 1);
    EXPECT_EQ(Count("later moved"), 5);  // not in the sixth frame, in which it was killed
    EXPECT_FALSE(later.IsActive());
    EXPECT_TRUE(chained.IsActive());
    EXPECT_EQ(chained.Elapsed(), 0.0f);  // made during the phase: it first moves next frame
    EXPECT_EQ(value, 1.0f);
    StepSeconds(engine, 0.2f);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(Count("chained done"), 1);

    // A tween that completes itself from its own OnUpdate, and one that kills itself.
    Tween self;
    self = ToValue(5, 1).OnUpdate([&] { self.Complete(); }).OnComplete(Note("self done"));
    Tween quitter;
    quitter = ToOther(-5, 1).OnUpdate([&] {
        log.push_back("quit");
        quitter.Kill();
    });
    StepSeconds(engine, 0.1f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(Count("self done"), 1);
    EXPECT_EQ(Count("quit"), 1);

    // Killing everything from a callback, then making one: only the new one runs on.
    for (int i = 0; i < 5; ++i) ToOther(1, 1);
    Tween survivor;
    ToValue(0, 0.05f).OnComplete([&] {
        tweens.KillAll();
        survivor = ToValue(9, 0.5f);
    });
    StepSeconds(engine, 0.1f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_TRUE(survivor.IsActive());
    StepSeconds(engine, 0.5f);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, SpeedBasedDurationFollowsTheDistance) {
    GameObject* block = engine.CreateObject("Hexagon");
    block->transform().SetPosition({1, 1, 90});
    Tween fly = Tweens::DoMove(block, {4, 5, 90}, 20)
                    .SetSpeedBased()
                    .SetEase(Ease::Linear)
                    .OnComplete(Note("landed"));
    EXPECT_EQ(fly.Duration(), 0.0f);  // not known until it starts
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(fly.Duration(), 0.25f);  // 5 units at 20 per second
    EXPECT_NEAR(Distance(block->transform().position(), Vec3{1, 1, 90}), 20 * kFrame, 1e-4f);
    StepSeconds(engine, 0.2f);
    EXPECT_EQ(Count("landed"), 0);
    StepSeconds(engine, 0.05f);
    EXPECT_EQ(Count("landed"), 1);
    Vec3 p = block->transform().position();
    EXPECT_NEAR(p.x, 4, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);

    // Already there: it ends in its first frame.
    Tween none = Tweens::DoMove(block, p, 8).SetSpeedBased().OnComplete(Note("there"));
    engine.Step(kFrame);
    EXPECT_EQ(Count("there"), 1);
    EXPECT_FALSE(none.IsActive());
}

// ---- sequences --------------------------------------------------------------------------------

TEST_F(TweenFixture, SequencePlacesItemsOnItsTimeline) {
    float third = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(ToValue(4, 0.25f).SetEase(Ease::Linear).OnStart(Note("a start")).OnComplete(Note("a done")))
        .Join(ToOther(2, 0.125f).OnComplete(Note("b done")))
        .AppendInterval(0.125f)
        .AppendCallback(Note("appended"))
        .Insert(0.125f, tweens.To<float>([&] { return third; }, [&](float v) { third = v; }, 1, 0.5f)
                            .SetDelay(0.0625f)
                            .OnStart(Note("c start"))
                            .OnComplete(Note("c done")))
        .InsertCallback(0.0625f, Note("inserted"))
        .OnStart(Note("seq start"))
        .OnComplete(Note("seq done"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.6875f);  // C: 0.125 + 0.0625 delay + 0.5
    EXPECT_EQ(tweens.ActiveCount(), 1u);     // its tweens count under it

    std::vector<std::string> expected = {"seq start", "a start",  "inserted", "b done",  "c start",
                                         "a done",    "appended", "c done",   "seq done"};
    StepSeconds(engine, 0.25f, 0.0625f);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(other, 2.0f);
    EXPECT_NEAR(third, ApplyEase(Ease::OutQuad, 0.125f), 1e-6f);
    StepSeconds(engine, 0.5f, 0.0625f);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(third, 1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // Items cannot be added once it has started, nor can a tween be in two places.
    log.clear();
    Sequence late = tweens.CreateSequence().AppendInterval(1);
    Tween shared = ToValue(0, 0.25f);
    Sequence owner = tweens.CreateSequence().Append(shared);
    late.Append(shared);  // already placed: ignored
    engine.Step(kFrame);
    late.AppendCallback(Note("too late"));
    EXPECT_FLOAT_EQ(late.Duration(), 1.0f);
    StepSeconds(engine, 1.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(owner.IsActive());
}

TEST_F(TweenFixture, SequenceLoopsRestartAndRunBackwards) {
    // The size pulse: up, then back; played twice over, then twice as a yoyo.
    struct Case {
        LoopType type;
        std::vector<float> perFrame;
        int callbacks;  // the callback in the middle of the timeline
    };
    const Case cases[] = {
        {LoopType::Restart, {1.5f, 2, 1.5f, 1, 1.5f, 2, 1.5f, 1}, 2},
        {LoopType::Yoyo, {1.5f, 2, 1.5f, 1, 1.5f, 2, 1.5f, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        value = 1;
        log.clear();
        Sequence s = tweens.CreateSequence()
                         .Append(ToValue(2, 0.25f).SetEase(Ease::Linear))
                         .AppendCallback(Note("top"))
                         .Append(ToValue(1, 0.25f).SetEase(Ease::Linear))
                         .SetLoops(2, c.type)
                         .OnStepComplete(Note("step"))
                         .OnComplete(Note("done"));
        std::vector<float> seen;
        for (int i = 0; i < 8; ++i) {
            engine.Step(0.125f);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.perFrame);
        EXPECT_EQ(Count("top"), c.callbacks);
        EXPECT_EQ(Count("step"), 2);
        EXPECT_EQ(Count("done"), 1);
        EXPECT_FALSE(s.IsActive());
    }

    // A yoyo really runs backwards: a rise from 0 to 8 comes back down.
    value = 0;
    std::vector<float> seen;
    tweens.CreateSequence().Append(ToValue(8, 0.25f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.125f);
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{4, 8, 4, 0}));
}

TEST_F(TweenFixture, SequenceKillsAndCompletions) {
    GameObject* coin = engine.CreateObject("Coin");
    Sequence s = tweens.CreateSequence(coin->id())
                     .Append(Tweens::DoScale(coin, 1.5f, 0.3f))
                     .Append(Tweens::DoAnchorPos(coin, {100, 200}, 0.7f))
                     .Join(Tweens::DoScale(coin, 0.5f, 0.7f))
                     .OnComplete(Note("done"));
    EXPECT_TRUE(Tweens::IsTweening(coin->id()));
    StepSeconds(engine, 0.1f);
    s.Complete();
    EXPECT_EQ(coin->transform().anchoredPosition(), (Vec2{100, 200}));
    EXPECT_EQ(coin->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Count("done"), 1);

    // The pause screen's home button: killed where they are, no completion.
    Sequence a = tweens.CreateSequence().Append(ToValue(5, 1)).OnComplete(Note("a"));
    Sequence b = tweens.CreateSequence().AppendInterval(0.5f).AppendCallback(Note("b"));
    StepSeconds(engine, 0.2f);
    float mid = value;
    a.Kill();
    b.Kill();
    StepSeconds(engine, 1);
    EXPECT_EQ(value, mid);
    EXPECT_EQ(Count("a") + Count("b"), 0);

    // A callback in the timeline completing its own sequence runs the rest once.
    Sequence self;
    self = tweens.CreateSequence()
               .AppendCallback([&] { self.Complete(); })
               .Append(ToValue(3, 1).OnComplete(Note("inner done")))
               .AppendCallback(Note("after"))
               .OnComplete(Note("self done"));
    engine.Step(kFrame);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(Count("inner done"), 1);
    EXPECT_EQ(Count("after"), 1);
    EXPECT_EQ(Count("self done"), 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// ---- shake and jump ---------------------------------------------------------------------------

TEST_F(TweenFixture, ShakeStaysInItsStrengthAndReturnsExactly) {
    const Vec3 start{1.5f, 2.25f, 90};
    Vec3 p = start;
    bool moved = false, inBounds = true, whole = true, flat = true;
    tweens.Shake<Vec3>([&] { return p; },
                       [&](Vec3 v) {
                           p = v;
                           Vec3 d = v - start;
                           moved = moved || d.x != 0 || d.y != 0;
                           inBounds = inBounds && std::fabs(d.x) <= 10 && std::fabs(d.y) <= 5;
                           whole = whole && d.x == std::round(d.x) && d.y == std::round(d.y);
                           flat = flat && v.z == start.z;
                       },
                       0.5f, {10, 5}, 10, 90, true, true);
    StepSeconds(engine, 0.6f);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(inBounds);
    EXPECT_TRUE(whole);  // snapping
    EXPECT_TRUE(flat);
    EXPECT_EQ(p, start);
}

TEST_F(TweenFixture, JumpArcsAndLandsExactlyOnItsEnd) {
    Vec2 p{0, 0};
    tweens.Jump<Vec2>([&] { return p; }, [&](Vec2 v) { p = v; }, Vec2{8, 4}, 3, 2, 1).SetEase(Ease::Linear);
    engine.Step(0.25f);  // top of the first jump
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 1 + 3);
    engine.Step(0.25f);  // between the jumps: on the line
    EXPECT_FLOAT_EQ(p.y, 2);
    engine.Step(0.25f);
    engine.Step(0.25f);
    EXPECT_EQ(p, (Vec2{8, 4}));
}

// ---- the facade -------------------------------------------------------------------------------

TEST(TweensFacade, DrivesObjectsThroughEngineFrames) {
    Engine engine({1080, 1920, 3});
    GameObject* parent = engine.CreateObject("GameUI");
    parent->transform().SetLocalPosition({10, 20, 0});
    GameObject* go = engine.CreateObject("Block", parent);
    auto* image = go->AddComponent<Image>();
    auto* group = parent->AddComponent<CanvasGroup>();
    GameObject* mover = engine.CreateObject("Mover", parent);
    GameObject* jumper = engine.CreateObject("Coin");

    Tweens::DoAnchorPos(go, {30, -40}, 0.5f);
    Tweens::DoSizeDelta(go, {134, 116}, 0.5f);
    Tweens::DoScale(go, 1.2f, 0.5f);
    Tweens::DoRotateZ(go, 90, 0.5f);
    Tweens::DoColor(image, Color::Hex(0x336699, 0.5f), 0.5f);
    Tweens::DoFillAmount(image, 0.25f, 0.5f);
    Tweens::DoFade(group, 0.5f, 0.5f);
    Tweens::DoMove(mover, {1, 2, 3}, 0.5f);
    Tweens::DoJump(jumper, {5, 5, 0}, 1, 1, 0.5f);
    EXPECT_TRUE(Tweens::IsTweening(go->id()));
    EXPECT_TRUE(Tweens::IsTweening(image->id()));
    EXPECT_EQ(engine.tweens().ActiveCount(), 9u);

    StepSeconds(engine, 0.6f);
    EXPECT_EQ(go->transform().anchoredPosition(), (Vec2{30, -40}));
    EXPECT_EQ(go->transform().sizeDelta(), (Vec2{134, 116}));
    EXPECT_EQ(go->transform().localScale(), (Vec3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(go->transform().localRotation(), 90.0f);
    EXPECT_EQ(image->color, Color::Hex(0x336699, 0.5f));
    EXPECT_EQ(image->fillAmount, 0.25f);
    EXPECT_EQ(group->alpha, 0.5f);
    Vec3 moved = mover->transform().position();  // a world position under a moved parent
    EXPECT_NEAR(moved.x, 1, 1e-4f);
    EXPECT_NEAR(moved.y, 2, 1e-4f);
    EXPECT_NEAR(moved.z, 3, 1e-4f);
    EXPECT_EQ(jumper->transform().position(), (Vec3{5, 5, 0}));
    EXPECT_FALSE(Tweens::IsTweening(go->id()));
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);

    // DoFade on a graphic moves the alpha only; the colour set meanwhile stays.
    Tweens::DoFade(image, 1, 0.5f);
    engine.Step(kFrame);
    image->color = Color::Hex(0xff0000, image->color.a);
    StepSeconds(engine, 0.6f);
    EXPECT_EQ(image->color, Color::Hex(0xff0000, 1));

    // The game screen's merge shake: back exactly where it was; stopped by target.
    Vec2 home = parent->transform().anchoredPosition();
    Tweens::DoShakeAnchorPos(parent, 0.2f, 10, 10, 0, true);
    StepSeconds(engine, 0.25f);
    EXPECT_EQ(parent->transform().anchoredPosition(), home);
    Tweens::DoShakePosition(parent, 1, 8);
    engine.Step(kFrame);
    EXPECT_EQ(Tweens::Kill(parent->id()), 1);
    EXPECT_FALSE(Tweens::IsTweening(parent->id()));

    // Bad input: no tween, no crash.
    EXPECT_FALSE(Tweens::DoMove(nullptr, {}, 1).IsActive());
    EXPECT_FALSE(Tweens::DoFade(static_cast<Graphic*>(nullptr), 0, 1).SetDelay(1).IsActive());
    EXPECT_FALSE(Tweens::To<float>(
                     nullptr, [](float) {}, 1, 1)
                     .IsActive());
}
