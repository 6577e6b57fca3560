// The effects' own behaviour: which combo caption shows, colours past the last block colour, the
// hammer's mirroring and its one callback, coins that land one after another, the registry of
// sequences, a broken block that leaves the screen, the camera and beam decorations, and the
// floating texts that keep inside the screen and below the top bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../app/game_fixture.h"
#include "../core/board_fixture.h"
#include "app/effect_templates.h"
#include "app/scene.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/pool_manager.h"
#include "core/sequence_manager.h"
#include "data/game_data_manager.h"
#include "feedback/board_effects.h"
#include "feedback/break_hexagon.h"
#include "feedback/coin_effect.h"
#include "feedback/combo_effect.h"
#include "feedback/combo_txt_effect.h"
#include "feedback/hammer_animation.h"
#include "feedback/merge_effect.h"
#include "feedback/score_effect.h"
#include "feedback/sound_manager.h"
#include "feedback/wooble_cam.h"
#include "launcher/laser.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/line_renderer.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/game_ui.h"

using namespace numivo;

namespace {

// The effects are driven here on a stepped clock: a test puts an effect in place, steps whole
// frames of this length and reads the objects back, so nothing moves between two steps. Effects
// builds a small world by hand and steps its engine directly, while the later fixtures start the
// game's scene and step it through the app. The effects come out of object pools, so many checks
// ask two things: what the effect shows while it is out, and whether it has gone back once its
// time is over.
constexpr float kFrame = 1.0f / 60;

// A camera, a canvas with a pool, a game controller that only holds the block colours, the
// sequence registry, the effect templates and the hammer.
class Effects : public ::testing::Test {
protected:
    Effects() : engine({1080, 1920, 1}) {
        // The sprite library is one shared instance, so pictures loaded for one test are still
        // there for the next. Asking for a single picture of the folder is enough to skip loading
        // it again.
        if (!SpriteLibrary::Instance().Has("fx_combo_word"))
            SpriteLibrary::Instance().LoadFolder(AssetFolder());
        GameObject* cam = engine.CreateObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 0, -10});
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        GameObject* managers = engine.CreateObject("Managers");
        gm = managers->AddComponent<GameManager>();
        // Red climbs by 1/18 an entry, from 0 at entry 0 to 1 at entry 18, so no two entries are
        // equal and a test can tell exactly which one an effect took.
        for (int i = 0; i < 19; ++i)
            gm->effectColor[static_cast<std::size_t>(i)] = {static_cast<float>(i) / 18.0f, 0.5f, 0.25f, 1};
        sequences = managers->AddComponent<SequenceManager>();
        pools = engine.CreateObject("Pool", canvas)->AddComponent<PoolManager>();
        GameObject* templates = engine.CreateObject("Templates", canvas);
        // Switched off before the templates are built, so they are handed a parent that is already
        // inactive and do not run or show as effects themselves.
        templates->SetActive(false);
        fx = BuildEffectTemplates(engine, templates);
        screen = engine.CreateObject("GameUI", canvas);
        hammer = BuildHammerAnimation(engine, screen);
    }
    // Rounds to the nearest whole frame: 0.25 s is 15 steps. Without the added half, a product
    // such as kFrame * 60 that came out just under 1 would be cut to no step at all.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.Step(kFrame);
    }
    // A block of the board's column x, at a place on the screen.
    Hexagon* Block(int x, Vec2 at) {
        GameObject* go = engine.CreateObject("Hexagon", screen);
        go->transform().SetAnchoredPosition(at);
        auto* h = go->AddComponent<Hexagon>();
        h->x = x;
        return h;
    }
    // Both halves matter. An effect can be inactive and still hang under the block it decorated,
    // and activeSelf is read rather than activeInHierarchy so that a hidden parent does not pass
    // for a returned effect.
    bool Free(Recycler* r) const {
        return !r->gameObject()->activeSelf() && r->gameObject()->parent() == pools->gameObject();
    }

    // Declared first, so it is ready before the constructor's body uses it and is destroyed after
    // the other members. The pointers below refer to things made through it, and no test deletes
    // them.
    Engine engine;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
    GameObject* screen = nullptr;
    GameManager* gm = nullptr;
    SequenceManager* sequences = nullptr;
    PoolManager* pools = nullptr;
    EffectTemplates fx;
    HammerAnimation* hammer = nullptr;
};

}  // namespace

TEST_F(Effects, TheComboCaptionFollowsTheComboCount) {
    struct Case {
        int combo;
        const char* picture;  // the number picture of the combo group; nullptr: the group is hidden
        bool nice, wonderful;
    };
    const Case cases[] = {{2, "fx_combo_x2", false, false},
                          {3, "fx_combo_x3", false, false},
                          {4, nullptr, true, false},
                          {5, nullptr, false, true},
                          {9, nullptr, false, true}};
    ComboTxtEffect* caption = pools->GetObject(fx.comboTxt, screen);
    ASSERT_NE(caption, nullptr);
    // One caption through every case and back again, as the pool reuses it: nothing of the
    // previous caption may stay on.
    std::vector<Case> order(std::begin(cases), std::end(cases));
    // The counts run 2, 3, 4, 5, 9, 9, 5, 4, 3, 2. The way back covers changes from a word to a
    // number picture, and the doubled 9 sets the same caption twice running.
    order.insert(order.end(), std::rbegin(cases), std::rend(cases));
    for (const Case& c : order) {
        SCOPED_TRACE(c.combo);
        caption->ComboSet(c.combo);
        EXPECT_EQ(caption->comboObj->activeSelf(), c.picture != nullptr);
        EXPECT_EQ(caption->nice->activeSelf(), c.nice);
        EXPECT_EQ(caption->wonderful->activeSelf(), c.wonderful);
        // The picture is compared only while its group is on; a hidden group may keep whatever
        // sprite it had last.
        if (c.picture) {
            ASSERT_NE(caption->comboNum->sprite, nullptr);
            EXPECT_EQ(caption->comboNum->sprite->name, c.picture);
        }
    }
}

TEST_F(Effects, NumbersPastTheLastColourTakeTheLastOne) {
    struct Case {
        int num;
        std::size_t entry;
    };
    ComboEffect* ring = pools->GetObject(fx.combo2, screen);
    // 17 and 18 have entries of their own, 18 being the last of the 19; 20 lies beyond the array
    // and has to be held at 18 instead of being used as an index.
    for (Case c : {Case{0, 0}, Case{17, 17}, Case{18, 18}, Case{20, 18}}) {
        SCOPED_TRACE(c.num);
        ring->SetColor(c.num);
        EXPECT_EQ(ring->ps->startColor, gm->effectColor[c.entry]);
        EXPECT_EQ(ring->wave->startColor, gm->effectColor[c.entry]);
    }
    ring->SetColorWhite();
    EXPECT_EQ(ring->ps->startColor, Color::White());
}

TEST_F(Effects, TheHammerMirrorsOnTheRightColumnsAndCallsBackOnceAtTheEnd) {
    struct Case {
        int column;
        float xScaleSign;
    };
    GameObject* rig = hammer->hammer->gameObject();
    // One frame lets the hammer's component start before its resting state is read.
    Run(kFrame);
    EXPECT_FALSE(rig->activeInHierarchy()) << "hidden until a strike";
    // The middle column, 2, counts with the left ones and stays unmirrored; the flip begins at 3.
    // One hammer serves all four strikes, so the scale must be set again each time and not merely
    // flipped once.
    for (Case c : {Case{0, 1}, Case{2, 1}, Case{3, -1}, Case{4, -1}}) {
        SCOPED_TRACE(c.column);
        // Each column gets its own place, from x = 0 to x = 400, so a hammer left where the
        // previous strike ended would fail the position checks below.
        Hexagon* block = Block(c.column, {100.0f * static_cast<float>(c.column), 200});
        int calls = 0;
        hammer->StartAnimation(block, [&] { ++calls; });
        EXPECT_TRUE(rig->activeInHierarchy());
        // Only the sign is compared, which leaves the size of the rig's scale free.
        EXPECT_EQ(std::copysign(1.0f, rig->transform().localScale().x), c.xScaleSign);
        EXPECT_NEAR(hammer->transform().position().x, block->transform().position().x, 1e-4f);
        EXPECT_NEAR(hammer->transform().position().y, block->transform().position().y, 1e-4f);
        // 24 frames here and 15 more below bracket the end of the strike between 0.4 s and 0.65 s.
        // The last 30 frames would show a second call. The callback writes to a counter local to
        // this pass, so it has to be done before the pass ends.
        Run(0.4f);
        EXPECT_EQ(calls, 0) << "the blocks break when the strike ends, not before";
        EXPECT_TRUE(rig->activeInHierarchy());
        Run(0.25f);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(rig->activeInHierarchy());
        Run(0.5f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(Effects, AnotherClipEndingOnTheHammerNeitherCallsBackNorHidesIt) {
    hammer->hammer->AddClip({"wiggle", 0.2f, {}, {}});
    int calls = 0;
    hammer->StartAnimation(Block(1, {}), [&] { ++calls; });
    // Started straight after the strike on the same animation, and over after 0.2 s, well inside
    // the half second run below. The hammer therefore has to look at which clip ended, not just
    // that one did.
    hammer->hammer->Play("wiggle");
    Run(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hammer->hammer->gameObject()->activeInHierarchy());
}

TEST_F(Effects, TheMergeStreakSlidesOutAndGivesItselfBack) {
    // The streak hangs under a block and not under the pool, so being free later proves that it
    // was moved back as well as switched off.
    GameObject* block = Block(2, {})->gameObject();
    MergeEffect* streak = pools->GetObject(fx.merge, block);
    streak->transform().SetAnchoredPosition({0, 0});
    streak->Move({0, 95});
    Run(0.2f);
    EXPECT_FALSE(Free(streak));
    Run(0.2f);
    EXPECT_TRUE(Free(streak));
    // Giving an effect back does not destroy it, so its last place can still be read.
    EXPECT_NEAR(streak->transform().anchoredPosition().y, 95, 1e-3f);
}

TEST_F(Effects, KillAllSequenceStopsEverySequenceWithoutCompletingIt) {
    float a = 0, b = 0, c = 0;
    int completed = 0;
    // The tween reads and writes the caller's float by reference, taking it to 10 in one second,
    // so the float must outlive the sequence. The returned handle still speaks for the registered
    // sequence, which is how IsActive can be asked later.
    auto sequence = [&](float& value) {
        Sequence s = sequences->CreateSequence();
        s.Append(Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, 10.0f, 1));
        s.OnComplete([&] { ++completed; });
        return s;
    };
    Sequence sa = sequence(a), sb = sequence(b), sc = sequence(c);
    // An unregistered sequence is no longer the registry's to stop.
    sequences->DeleteSequence(sc);
    EXPECT_EQ(sequences->m_Liset_Sequence.size(), 2u);
    // Halfway through the second, so both values are strictly between their ends. The checks ask
    // only for that range, since the easing is not set here.
    Run(0.5f);
    sequences->KillAllSequence();
    EXPECT_TRUE(sequences->m_Liset_Sequence.empty());
    EXPECT_FALSE(sa.IsActive());
    EXPECT_FALSE(sb.IsActive());
    float stoppedAt = a;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 10);
    Run(1);
    EXPECT_EQ(a, stoppedAt);
    // Both sequences started together with the same tween and were stopped in the same call, so b
    // must rest at the same value as a.
    EXPECT_EQ(b, stoppedAt);
    EXPECT_EQ(c, 10);
    EXPECT_EQ(completed, 1) << "only the unregistered one completes";
}

TEST_F(Effects, ABrokenBlockLeavesTheScreenWithinItsLife) {
    // From the top row of the board, thrown as hard as the request ever throws it.
    for (float r : {-1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(r);
        BreakHexagon* piece = pools->GetObject(fx.breakHexagon, screen);
        piece->transform().SetPosition({0, 4, piece->transform().position().z});
        // The pool may hand back the piece of the previous pass, whose body would still carry its
        // falling speed into this throw.
        piece->m_rb->velocity = {};
        Vec2 v = Vec2{r, 1}.Normalized();
        piece->m_rb->AddForce(v * 7.0f, ForceMode2D::Impulse);
        piece->m_rb->AddTorque(10.0f * v.Length(), ForceMode2D::Impulse);
        piece->RecycleDelay(BreakHexagon::kLifeSeconds);
        // Two frames short of its life, the last moment to look at the piece while it is surely
        // out; the three frames further down then step past the end.
        Run(BreakHexagon::kLifeSeconds - 2 * kFrame);
        Vec2 corners[4];
        piece->transform().GetWorldCorners(corners);
        // The torque has turned the piece, so any corner may be the highest. The camera sits at y
        // = 0, which puts the bottom edge of the view at minus its orthographic size.
        for (Vec2 p : corners) EXPECT_LT(p.y, -camera->orthographicSize);
        EXPECT_GT(piece->m_Img->color.a, 0.2f) << "it fades, but is still seen as it goes";
        Run(3 * kFrame);
        EXPECT_TRUE(Free(piece));
    }
}

TEST_F(Effects, TheWobblingViewShearsTheProjectionAndPutsItBackWhenSwitchedOff) {
    Matrix4x4 straight = camera->projectionMatrix();
    auto* wobble = engine.CreateObject("Wobble")->AddComponent<WoobleCam>();
    Run(0.75f);
    Matrix4x4 now = camera->projectionMatrix();
    auto t = static_cast<float>(engine.time().realtimeSinceStartup);
    // The offset is added to the straight matrix, not to that of the frame before: after 45 frames
    // it is still a single sine. At t = 0.75 it would be 0.1 * sin(0.9), about 0.078.
    EXPECT_NEAR(now(0, 1), straight(0, 1) + 0.1f * std::sin(1.2f * t), 1e-5f);
    EXPECT_NEAR(now(1, 0), straight(1, 0) + 0.1f * std::sin(1.5f * t), 1e-5f);
    EXPECT_EQ(now(0, 0), straight(0, 0));
    // The shear shows on the screen: a point above the centre moves sideways.
    Vec2 above = camera->WorldToScreen().Apply({0, 2});
    // 540 is the middle of the 1080 wide screen, where the point would fall unsheared. With an
    // offset of 0.078 and a height of 2 it moves about 0.157 * 540, some 85 pixels.
    EXPECT_GT(std::fabs(above.x - 540.0f), 10.0f);
    wobble->SetEnabled(false);
    EXPECT_FALSE(camera->hasCustomProjection());
    EXPECT_EQ(camera->projectionMatrix(), straight);
}

TEST_F(Effects, TheLaserDrivesItsTextureHalfAsFastAgain) {
    GameObject* beam = engine.CreateObject("Laser", canvas);
    auto* line = beam->AddComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {400, 0, 0}};
    line->material.scrollProperty = Laser::kSpeedProperty;
    // Only the first and third parts are sped up by half, 0.5 to 0.75 and 2 to 3; the second and
    // fourth must come through unchanged.
    line->material.SetVector(Laser::kSpeedProperty, {0.5f, 0.25f, 2, 1});
    auto* laser = beam->AddComponent<Laser>();
    Run(kFrame);
    EXPECT_EQ(laser->laserStartSpeed, (Vec4{0.5f, 0.25f, 2, 1}));
    EXPECT_EQ(laser->laserSpeed, (Vec4{0.75f, 0.25f, 3, 1}));
    EXPECT_EQ(line->material.GetVector(Laser::kSpeedProperty), laser->laserSpeed);
    // A second of play moves the main texture by the faster speed (from the frame after the first).
    Vec2 before = line->textureOffset();
    Run(1);
    // The offset wraps at 1, so the expected value is wrapped too: a start of 0.3 would end at
    // 0.05, not 1.05.
    EXPECT_NEAR(line->textureOffset().x, std::fmod(before.x + 0.75f, 1.0f), 1e-3f);
}

// ---- in the real scene ---------------------------------------------------------------------------

namespace {
class CoinsLanding : public numivo::testing::GameFixture {};
}  // namespace

TEST_F(CoinsLanding, EachCoinThatLandsUpdatesTheCounterAndChimes) {
    std::vector<std::string> sounds;
    SoundManager::Instance->onPlayed = [&](const std::string& n) { sounds.push_back(n); };
    app->Step(kFrame);
    GameManager* game = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    TextLabel* counter = GameUI::Instance->coinTxt;
    ASSERT_TRUE(game && data && counter);
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) app->Step(kFrame);
    };
    // A text the counter would not show by itself, so reading the total later proves that a
    // landing wrote it. "between" does the same for the second coin.
    counter->text = "before";
    // The coins are granted before they fly; the counter catches up when each one lands.
    data->AddItem(0, 0, 10);
    game->CreateCoinEffect({0, 0, 0});
    run(0.2f);
    data->AddItem(0, 0, 10);
    game->CreateCoinEffect({1, 0, 0});
    // 19 frames: the first coin is now 31 frames old and has landed, the second is still in the
    // air. The 12 frames further down bring the second to 31 as well.
    run(0.32f);
    // The total already holds both grants here, because the second was added at its launch; the
    // landing copies the current total and does not add its own share.
    EXPECT_EQ(counter->text, data->gameData.coin.ToString());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Get Gold"), 1);
    counter->text = "between";
    run(0.2f);
    EXPECT_EQ(counter->text, data->gameData.coin.ToString());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Get Gold"), 2);
    EXPECT_TRUE(SequenceManager::s_SequenceManager->m_Liset_Sequence.empty());
    for (Recycler* coin : PoolManager::Instance->objectPools.at(BoardEffects::Instance->coinEffectTemplate))
        EXPECT_TRUE(coin->IsPrepared());
}

// ---- floating texts in the real scene --------------------------------------------------------------

namespace {

class FloatingTexts : public numivo::testing::BoardFixture {
protected:
    // Takes the extremes of the four corners, so their order does not matter and a turned or
    // mirrored object still gets an upright box. World y points up, so the box's y is its lower
    // edge.
    static Rect Box(const GameObject* go) {
        Vec2 c[4];
        go->transform().GetWorldCorners(c);
        float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
              x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
              y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Gives the first active object of the template's pool, or null when none is out. The cast is
    // unchecked, so T must be the type that template makes, and the answer is clear only while one
    // of its objects is out.
    template <class T>
    static T* Shown(Recycler* templ) {
        for (Recycler* r : PoolManager::Instance->objectPools[templ])
            if (r->gameObject()->activeSelf()) return static_cast<T*>(r);
        return nullptr;
    }
    // The room the texts have, worked out from the camera and the head-up display as drawn: the
    // view less 60 of its 1920 units on every side, and nothing above the lowest of the top
    // bar's counters and buttons.
    Rect Room() const {
        Camera* cam = app->engine().mainCamera();
        Vec3 c = cam->transform().position();
        // The view is 1920 units high, so this is one unit in world size: with an orthographic
        // size of 5 it is 10 / 1920, and the margin of 60 comes to 0.3125.
        float half = cam->orthographicSize, unit = 2 * half / 1920;
        float top = c.y + half - 60 * unit;
        for (const char* name : {"Pause", "Record", "Coin", "Hud/Score", "Hud/Best"}) {
            GameObject* go = gm->gameUITran->Find(name);
            // The ASSERT macros can only be used in functions that return void, so a missing
            // element is reported here and then skipped by the test below it.
            EXPECT_NE(go, nullptr) << name;
            if (go) top = std::min(top, Box(go).y);
        }
        float halfWidth = half * 1080 / 1920 - 60 * unit;
        float bottom = c.y - half + 60 * unit;
        return {c.x - halfWidth, bottom, 2 * halfWidth, top - bottom};
    }
    // A merge's caption and points over a block, as the game controller asks for them.
    struct Texts {
        ComboTxtEffect* caption = nullptr;
        ScoreEffect* score = nullptr;
    };
    // The texts are looked up in their pools after both are asked for, so this relies on no
    // earlier caption or score still being out.
    static Texts Float(GameObject* block, int combo, int points) {
        BoardEffects* fx = BoardEffects::Instance;
        fx->CreateComboTxtEffect(block, combo);
        fx->CreateScoreEffet(block, points);
        return {Shown<ComboTxtEffect>(fx->comboTxtEffectTemplate),
                Shown<ScoreEffect>(fx->scoreEffectTemplate)};
    }
    static bool Inside(Rect box, Rect room) {
        return box.x >= room.x - 1e-4f && box.y >= room.y - 1e-4f && box.Max().x <= room.Max().x + 1e-4f &&
               box.Max().y <= room.Max().y + 1e-4f;
    }
};

}  // namespace

TEST_F(FloatingTexts, ComboCaptionAndScoreStayInsideTheScreenAndBelowTheTopBarAllTheirLife) {
    struct Case {
        const char* where;
        int cell;
        bool boardRaised;  // the board as high as merges ever lift it
    };
    // Cells are counted five to a row from the bottom left: 32 is row 6, column 2, and 15 is row 3
    // at the left edge.
    const Case cases[] = {{"top row, left", 30, true},   {"top row, middle", 32, true},
                          {"top row, right", 34, true},  {"top row, left, board lower", 30, false},
                          {"left edge", 15, false},      {"right edge", 19, false},
                          {"bottom row, left", 0, true}, {"bottom row, right", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The framework has already set the fixture up once; doing it again for each case keeps
        // the board height and the texts of one case out of the next. The room is measured after
        // this, from the new scene.
        SetUp();
        gm->m_State = GameState::NONE;  // the board holds still
        if (c.boardRaised) gm->mapParent->transform().SetAnchoredPosition({0, 0});
        const Rect room = Room();
        // A combo of 5 brings up the "wonderful" word, which is the part measured below, and six
        // digits make a wide score.
        auto [caption, score] = Float(gm->GetMapPoint(c.cell)->gameObject(), 5, 131072);
        ASSERT_TRUE(caption && score);
        ASSERT_TRUE(caption->wonderful->activeSelf());
        const float captionFrom = caption->transform().position().y,
                    scoreFrom = score->transform().position().y;
        // The texts live half a second, 30 frames, so 29 steps keep both out for the last checks.
        // Measuring before each step includes the place where they first appear.
        for (int frame = 0; frame < 29; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(Inside(Box(caption->wonderful), room));
            EXPECT_TRUE(Inside(Box(score->m_Txt->gameObject()), room));
            app->Step(1.0f / 60.0f);
        }
        // Squeezed under the top bar they rise less, or not at all, but never sink.
        EXPECT_GE(caption->transform().position().y, captionFrom - 1e-4f);
        EXPECT_GE(score->transform().position().y, scoreFrom - 1e-4f);
    }
}

TEST_F(FloatingTexts, InTheMiddleOfTheBoardTheyKeepTheirPathsAndTimes) {
    gm->m_State = GameState::NONE;
    // Row 2, column 2, far enough from the edges and the top bar that nothing should push the
    // texts off their plain paths.
    GameObject* block = gm->GetMapPoint(12)->gameObject();
    const Vec3 at = block->transform().position();
    auto [caption, score] = Float(block, 3, 64);
    ASSERT_TRUE(caption && score);
    EXPECT_EQ(score->m_Txt->text, "+ 64");
    EXPECT_NEAR(caption->transform().position().x, at.x, 1e-4f);
    EXPECT_NEAR(caption->transform().position().y, at.y - 0.3f * gm->normal, 1e-4f);
    EXPECT_NEAR(score->transform().position().y, at.y + BoardEffects::kScoreRiseFrom * gm->normal, 1e-4f);
    for (int frame = 0; frame < 29; ++frame) app->Step(1.0f / 60.0f);
    EXPECT_NEAR(caption->transform().position().x, at.x, 1e-4f);
    // One frame of the rise is still to come after 29, hence the wider tolerance than at the
    // start. The caption has climbed from 0.3 below the block to 0.5 above it, in units of
    // gm->normal.
    EXPECT_NEAR(caption->transform().position().y, at.y + 0.5f * gm->normal, 0.01f);
    EXPECT_NEAR(score->transform().position().y, at.y + BoardEffects::kScoreRiseTo * gm->normal, 0.01f);
    // The score starts over the top of the block's own number and has left the block before it fades.
    Rect merged = Box(block), points = Box(score->m_Txt->gameObject());
    EXPECT_GT(points.y, merged.Max().y);
    // One step of two frames' length takes the time to 31 frames, just past the texts' life of 30.
    app->Step(2.0f / 60.0f);
    EXPECT_FALSE(caption->gameObject()->activeSelf()) << "both go back to their pools after half a second";
    EXPECT_FALSE(score->gameObject()->activeSelf());
}
