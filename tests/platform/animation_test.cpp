// Keyframed animation: sampling, the properties a track drives, mirrored rigs, events and the
// completion signal (once, with the clip's name, not for replaced or stopped clips).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"

using namespace numivo;

namespace {

constexpr float kQuarter = 0.25f;  // exact in binary, so clip times land on the keys
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A hammer rig: the animated root with a handle and a head below it; every signal is recorded.
struct Rig {
    Rig() : engine({1080, 1920, 1}) {
        root = engine.CreateObject("Hammer");
        handle = engine.CreateObject("handle", root);
        head = engine.CreateObject("head", handle);
        headImage = head->AddComponent<Image>();
        animator = root->AddComponent<KeyframeAnimator>();
        animator->onEvent.AddListener([this](std::string_view n) { heard.push_back(std::string(n)); });
        animator->onComplete.AddListener(
            [this](std::string_view n) { heard.push_back("done:" + std::string(n)); });
    }
    void Steps(int n, float dt = kQuarter) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    Engine engine;
    GameObject *root, *handle, *head;
    Image* headImage;
    KeyframeAnimator* animator;
    std::vector<std::string> heard;
};

KeyframeClip Clip(std::string name, float length, std::vector<KeyframeTrack> tracks,
                  std::vector<ClipEvent> events = {}) {
    return {std::move(name), length, std::move(tracks), std::move(events)};
}

KeyframeTrack Track(std::string path, AnimatedProperty property, std::vector<Keyframe> keys) {
    return {std::move(path), property, std::move(keys), {}};
}

Sprite Picture(std::string name) {
    Sprite s;
    s.name = std::move(name);
    return s;
}

}  // namespace

TEST(KeyframeAnimator, SamplesKeysAndBlendsBetweenThem) {
    using I = KeyInterpolation;
    struct Case {
        I how;
        int quarters;  // clip time in quarter seconds
        float expected;
    };
    // Keys at 0.25 (value 10) and 0.75 (value 30): before the first, between, on and after.
    const Case cases[] = {
        {I::Linear, 0, 10}, {I::Linear, 1, 10}, {I::Linear, 2, 20}, {I::Linear, 3, 30},
        {I::Linear, 4, 30}, {I::Smooth, 2, 20}, {I::Step, 2, 10},   {I::Step, 3, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.how)) + " at " + std::to_string(c.quarters));
        Rig r;
        r.animator->AddClip(Clip(
            "move", 1, {Track("handle", AnimatedProperty::AnchoredX, {{0.25f, 10, c.how}, {0.75f, 30}})}));
        ASSERT_TRUE(r.animator->Play("move"));
        r.Steps(c.quarters);
        EXPECT_FLOAT_EQ(r.handle->transform().anchoredPosition().x, c.expected);
    }
    // Smooth eases: slow near the keys, so a quarter of the way in it lags the straight line.
    KeyframeTrack smooth = Track("", AnimatedProperty::Rotation, {{0, 0, I::Smooth}, {1, 100}});
    EXPECT_FLOAT_EQ(smooth.Sample(0.25f), 15.625f);
    EXPECT_FLOAT_EQ(smooth.Sample(0.75f), 84.375f);
}

TEST(KeyframeAnimator, TracksDriveEachPropertyOfTheirTarget) {
    Rig r;
    Sprite plain = Picture("head"), glowing = Picture("head glowing");
    KeyframeTrack pictures = Track("handle/head", AnimatedProperty::Sprite, {{0, 0}, {0.5f, 1}});
    pictures.sprites = {&plain, &glowing};
    r.handle->transform().SetAnchoredPosition({7, 8});
    r.animator->AddClip(Clip("all", 1,
                             {
                                 Track("handle", AnimatedProperty::AnchoredY, {{0, 0}, {1, 100}}),
                                 Track("handle", AnimatedProperty::Rotation, {{0, 0}, {1, -90}}),
                                 Track("handle/head", AnimatedProperty::ScaleX, {{0, 1}, {1, 3}}),
                                 Track("handle/head", AnimatedProperty::ScaleY, {{0, 1}, {1, 0}}),
                                 Track("handle/head", AnimatedProperty::Alpha, {{0, 1}, {1, 0}}),
                                 // Linear keys would be 0.75 here; an active flag always steps.
                                 Track("handle/head", AnimatedProperty::Active, {{0, 0}, {1, 1}}),
                                 pictures,
                             }));
    r.animator->Play("all");
    EXPECT_FALSE(r.head->activeSelf());  // the pose at 0 is applied at once
    EXPECT_EQ(r.headImage->sprite, &plain);
    r.Steps(1);
    EXPECT_EQ(r.headImage->sprite, &plain);  // a picture steps: it is not blended half-way
    r.Steps(2);
    EXPECT_EQ(r.headImage->sprite, &glowing);
    RectTransform& h = r.handle->transform();
    EXPECT_FLOAT_EQ(h.anchoredPosition().x, 7);  // the other axis is left alone
    EXPECT_FLOAT_EQ(h.anchoredPosition().y, 75);
    EXPECT_FLOAT_EQ(h.localRotation(), -67.5f);
    EXPECT_FLOAT_EQ(r.head->transform().localScale().x, 2.5f);
    EXPECT_FLOAT_EQ(r.head->transform().localScale().y, 0.25f);
    EXPECT_FLOAT_EQ(r.headImage->color.a, 0.25f);
    EXPECT_FALSE(r.head->activeSelf());
    r.Steps(1);
    EXPECT_TRUE(r.head->activeSelf());
}

TEST(KeyframeAnimator, MirroredRigStaysMirrored) {
    Rig r;
    r.root->transform().SetLocalScale({-1, 1, 1});
    r.animator->AddClip(Clip("pop", 1, {Track("", AnimatedProperty::ScaleUniform, {{0, 0}, {1, 1.5f}})}));
    r.animator->AddClip(Clip("squash", 1,
                             {Track("", AnimatedProperty::ScaleX, {{0, 1}, {1, 2}}),
                              Track("", AnimatedProperty::ScaleY, {{0, 2}, {1, 1}})}));
    r.animator->Play("pop");
    r.animator->Play("pop");  // restarts at scale 0: the sign of a zero scale is still kept
    r.Steps(2);
    Vec3 s = r.root->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, -0.75f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    r.animator->Play("squash");
    r.Steps(4);
    s = r.root->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, -2);
    EXPECT_FLOAT_EQ(s.y, 1);
    EXPECT_LT(r.root->transform().LocalToWorld().AxisScale().x, 0);
}

TEST(KeyframeAnimator, CompletionCarriesTheNameOnceAfterTheLastPose) {
    Rig r;
    r.animator->AddClip(
        Clip("strike", 0.5f, {Track("handle", AnimatedProperty::Rotation, {{0, 0}, {0.5f, 80}})}));
    float rotationAtCompletion = 0;
    r.animator->onComplete.AddListener(
        [&](std::string_view) { rotationAtCompletion = r.handle->transform().localRotation(); });
    r.animator->Play("strike");
    r.Steps(1, 0.3f);
    EXPECT_TRUE(r.heard.empty());
    EXPECT_NEAR(r.animator->normalizedTime(), 0.6f, 1e-5);
    r.Steps(6, 0.3f);
    EXPECT_EQ(r.heard, std::vector<std::string>{"done:strike"});
    EXPECT_FLOAT_EQ(rotationAtCompletion, 80);
    EXPECT_FALSE(r.animator->isPlaying());
    EXPECT_EQ(r.animator->currentClip(), nullptr);
}

TEST(KeyframeAnimator, ReplacedOrStoppedClipsDoNotComplete) {
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "stopped");
        Rig r;
        r.animator->AddClip(Clip("strike", 1, {Track("", AnimatedProperty::AnchoredX, {{0, 0}, {1, 1}})}));
        r.animator->AddClip(Clip("idle", 0.5f, {Track("", AnimatedProperty::AnchoredY, {{0, 0}, {1, 1}})}));
        r.animator->Play("strike");
        r.Steps(2);
        if (replace)
            r.animator->Play("idle");
        else
            r.animator->Stop();
        r.Steps(8);
        EXPECT_EQ(r.heard, replace ? std::vector<std::string>{"done:idle"} : std::vector<std::string>{});
    }
}

TEST(KeyframeAnimator, ACompletionListenerCanPlayTheNextClip) {
    Rig r;
    r.animator->AddClip(
        Clip("swing", 0.5f, {Track("handle", AnimatedProperty::Rotation, {{0, 0}, {0.5f, 90}})}));
    r.animator->AddClip(
        Clip("back", 0.5f, {Track("handle", AnimatedProperty::Rotation, {{0, 90}, {0.5f, 10}})}));
    r.animator->onComplete.AddListener([&](std::string_view name) {
        if (name == "swing") r.animator->Play("back");
    });
    r.animator->Play("swing");
    r.Steps(2);
    ASSERT_EQ(r.heard, std::vector<std::string>{"done:swing"});
    ASSERT_NE(r.animator->currentClip(), nullptr);
    EXPECT_EQ(r.animator->currentClip()->name, "back");
    EXPECT_FLOAT_EQ(r.handle->transform().localRotation(), 90);
    r.Steps(1);
    EXPECT_FLOAT_EQ(r.handle->transform().localRotation(), 50);
    r.Steps(1);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"done:swing", "done:back"}));
}

TEST(KeyframeAnimator, EventsFireInTimeOrderBeforeCompletion) {
    Rig r;
    // Given out of order; events at the same time keep the order they were given in.
    r.animator->AddClip(Clip("strike", 1, {Track("", AnimatedProperty::Rotation, {{0, 0}, {1, 1}})},
                             {{0.5f, "hit"}, {0, "lift"}, {1, "back"}, {0.5f, "shake"}}));
    r.animator->Play("strike");
    r.Steps(1);
    EXPECT_EQ(r.heard, std::vector<std::string>{"lift"});
    r.Steps(3);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"lift", "hit", "shake", "back", "done:strike"}));
}

TEST(KeyframeAnimator, LoopingRepeatsEventsAndNeverCompletes) {
    Rig r;
    r.animator->AddClip(Clip("spin", 0.5f, {Track("", AnimatedProperty::Rotation, {{0, 0}, {0.5f, 360}})},
                             {{0.25f, "half"}}));
    r.animator->Play("spin", true);
    r.Steps(5);  // 1.25 s: two and a half rounds
    EXPECT_EQ(r.heard, (std::vector<std::string>{"half", "half", "half"}));
    EXPECT_TRUE(r.animator->isPlaying());
    EXPECT_NEAR(r.animator->normalizedTime(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(r.root->transform().localRotation(), 180);
}

TEST(KeyframeAnimator, TimeScaleZeroHoldsTheClip) {
    Rig r;
    r.animator->AddClip(Clip("strike", 1, {Track("", AnimatedProperty::AnchoredX, {{0, 0}, {1, 100}})}));
    r.animator->Play("strike");
    r.Steps(1);
    r.engine.time().timeScale = 0;
    r.Steps(10);
    EXPECT_FLOAT_EQ(r.root->transform().anchoredPosition().x, 25);
    EXPECT_TRUE(r.heard.empty());
}

TEST(KeyframeAnimator, UnknownClipsAndMissingTargetsAreReportedAndSkipped) {
    Rig r;
    Sprite shown = Picture("head");
    r.headImage->sprite = &shown;
    // Indices 1 and −1 have no picture (nor would a missing one looked up by name).
    KeyframeTrack pictures = Track("handle/head", AnimatedProperty::Sprite, {{0, 1}, {0.25f, -1}});
    pictures.sprites = {nullptr};
    r.handle->transform().SetAnchoredPosition({0, 9});
    r.animator->AddClip(Clip("strike", 1,
                             {Track("ghost", AnimatedProperty::AnchoredX, {{0, 5}, {1, 5}}),
                              Track("handle", AnimatedProperty::Alpha, {{0, 0}, {1, 0}}),  // no graphic there
                              // A key at no time (bad data) is left out.
                              Track("handle", AnimatedProperty::AnchoredX, {{0, 0}, {kNaN, 99}, {1, 40}}),
                              Track("handle", AnimatedProperty::AnchoredY, {}),
                              Track("handle", AnimatedProperty::Sprite, {{0, 0}}),  // no image there
                              pictures},
                             {{kNaN, "lift"}}));  // an event at no time fires at the start
    r.animator->Play("strike");
    r.Steps(2);
    EXPECT_EQ(r.heard, std::vector<std::string>{"lift"});
    EXPECT_FLOAT_EQ(r.handle->transform().anchoredPosition().x, 20);
    EXPECT_FLOAT_EQ(r.handle->transform().anchoredPosition().y, 9);  // the keyless track was left out
    EXPECT_EQ(r.headImage->sprite, &shown);  // a key without a picture leaves it as it is

    EXPECT_FALSE(r.animator->Play("nope"));
    EXPECT_FALSE(r.animator->isPlaying());
    r.Steps(4);
    EXPECT_EQ(r.heard, std::vector<std::string>{"lift"});  // and no completion
}
