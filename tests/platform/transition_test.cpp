// Entrances and exits: what is drawn while a dialog or a whole screen comes in and goes out, and
// that the pointer meanwhile acts on the objects as they are laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/draw_list.h"
#include "platform/event_system.h"
#include "platform/transition.h"
#include "ui_scene.h"

using namespace numivo;
using numivo::testing::kFrame;
using numivo::testing::UiScene;

namespace {

struct DialogScene : UiScene {
    DialogScene() {
        dialog = engine.CreateObject("Dialog", canvasObject);
        dialog->transform().SetStretch();
        GameObject* dim = engine.CreateObject("Dim", dialog);
        dim->transform().SetStretch();
        dim->AddComponent<Image>()->color = Color::Hex(0x000000, 0.8f);
        // Set apart from the other children: in the transitions below the marked object only
        // fades, while the card also grows.
        transition::MarkBackdrop(dim);
        card = AddImage("Card", {0, 0}, {800, 900}, dialog);
        card->raycastTarget = false;
        ok = AddImage("Ok", {300, -350}, {200, 120}, dialog)->gameObject()->AddComponent<Button>();
        // The listener holds this scene's address, so a DialogScene must stay where it was built:
        // copying or moving it would leave the button counting in the old one.
        ok->AddListener([this] { ++presses; });
        dialog->SetActive(false);
        engine.Step(kFrame);
    }
    // What the frame draws of an object: its items (none when it is not drawn).
    std::vector<DrawItem> Drawn(const GameObject* go) {
        // Collects without stepping the engine, so a test can look at the state before and after a
        // single frame.
        engine.events().CollectDrawItems(items);
        std::vector<DrawItem> out;
        for (const DrawItem& i : items)
            if (i.graphic->gameObject() == go) out.push_back(i);
        return out;
    }
    float ScaleOf(const GameObject* go) {
        auto d = Drawn(go);
        // present.a is the matrix entry for x scale. An object that isn't drawn reports 0, so a
        // scale check on it fails instead of reading front() of an empty list.
        return d.empty() ? 0.0f : d.front().present.a;
    }
    float AlphaOf(const GameObject* go) {
        auto d = Drawn(go);
        // 0 stands both for invisible and for not drawn; where the difference matters, the tests
        // ask Drawn for empty().
        return d.empty() ? 0.0f : d.front().alpha;
    }
    // Relies on the constructor creating Dim before Card and Ok.
    GameObject* dim() const { return dialog->children().front(); }
    GameObject* dialog;
    Image* card;
    Button* ok;
    int presses = 0;
    std::vector<DrawItem> items;
};

int Frames(float seconds) {
    // The cast drops the fraction and the 2 more than makes up for it: 14.6 frames become 16, so a
    // loop of this length runs past the end.
    return static_cast<int>(seconds / kFrame) + 2;
}

}  // namespace

TEST(Transition, ADialogsBackdropFadesInWhileItsCardGrowsWithAnOvershoot) {
    DialogScene s;
    transition::Enter(s.dialog);
    EXPECT_TRUE(s.dialog->activeSelf()) << "open at once for the game";
    // No Step has run since Enter: the first picture must already be the start state, or the
    // dialog would flash up whole for one frame.
    EXPECT_LT(s.AlphaOf(s.card->gameObject()), 0.05f);
    EXPECT_NEAR(s.ScaleOf(s.card->gameObject()), transition::kDialogStartScale, 1e-4f);
    float widest = 0, previousDim = -1;
    for (int f = 0; f < Frames(transition::kEnterSeconds); ++f) {
        s.engine.Step(kFrame);
        // The overshoot peaks in mid-entrance and is gone at the end, so the largest scale has to
        // be gathered frame by frame.
        widest = std::max(widest, s.ScaleOf(s.card->gameObject()));
        const float dim = s.AlphaOf(s.dim());
        EXPECT_GE(dim, previousDim) << "frame " << f;
        EXPECT_FLOAT_EQ(s.Drawn(s.dim()).front().present.a, 1.0f) << "the backdrop only fades";
        previousDim = dim;
    }
    EXPECT_GT(widest, 1.0f) << "a slight overshoot";
    EXPECT_LT(widest, 1.05f);
    EXPECT_FLOAT_EQ(s.AlphaOf(s.card->gameObject()), 1.0f);
    EXPECT_TRUE(s.Drawn(s.card->gameObject()).front().present.IsIdentity());
    EXPECT_FLOAT_EQ(s.AlphaOf(s.dim()), 1.0f);
    EXPECT_FALSE(transition::Running(s.dialog));
}

TEST(Transition, APressDuringAnEntranceLandsOnTheButtonWhereItIsLaidOut) {
    DialogScene s;
    transition::Enter(s.dialog);
    s.Tap(s.ScreenOf({300, -350}));
    EXPECT_EQ(s.presses, 1);
    // Guards the test itself: a tap on a dialog already at rest would prove nothing about the
    // entrance.
    EXPECT_TRUE(transition::Running(s.dialog)) << "still coming in";
}

TEST(Transition, AClosedDialogIsDrawnWhileItLeavesAndTakesNoPress) {
    DialogScene s;
    transition::Enter(s.dialog);
    for (int f = 0; f < Frames(transition::kEnterSeconds); ++f) s.engine.Step(kFrame);

    transition::Exit(s.dialog);
    EXPECT_FALSE(s.dialog->activeSelf()) << "closed at once for the game";
    ASSERT_FALSE(s.Drawn(s.ok->gameObject()).empty()) << "its afterimage";
    EXPECT_FALSE(s.Drawn(s.ok->gameObject()).front().blocksRaycasts);
    // Null even though Dim covers the whole dialog: none of the afterimage can be hit, not just
    // the button.
    EXPECT_EQ(s.engine.events().Raycast(s.ScreenOf({300, -350})), nullptr);
    s.Tap(s.ScreenOf({300, -350}));
    EXPECT_EQ(s.presses, 0);
    float previous = 2;
    for (int f = 0; f < Frames(transition::kExitSeconds); ++f) {
        const float alpha = s.AlphaOf(s.card->gameObject());
        EXPECT_LE(alpha, previous) << "frame " << f;
        previous = alpha;
        s.engine.Step(kFrame);
    }
    EXPECT_TRUE(s.Drawn(s.card->gameObject()).empty()) << "gone once it has left";
    EXPECT_TRUE(s.Drawn(s.dim()).empty());
}

TEST(Transition, ShownAgainWhileLeavingItComesBackWhole) {
    struct Case {
        const char* how;
        void (*show)(GameObject*);
    };
    const Case cases[] = {
        {"entering again", [](GameObject* d) { transition::Enter(d); }},
        {"shown directly", [](GameObject* d) { d->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogScene s;
        transition::Enter(s.dialog);
        for (int f = 0; f < Frames(transition::kEnterSeconds); ++f) s.engine.Step(kFrame);
        transition::Exit(s.dialog);
        // Only one frame into the exit, so both cases bring back a dialog that is still leaving.
        s.engine.Step(kFrame);
        c.show(s.dialog);
        for (int f = 0; f < Frames(transition::kEnterSeconds); ++f) s.engine.Step(kFrame);
        EXPECT_TRUE(s.dialog->activeSelf());
        EXPECT_FLOAT_EQ(s.AlphaOf(s.card->gameObject()), 1.0f);
        EXPECT_TRUE(s.Drawn(s.card->gameObject()).front().present.IsIdentity());
        // The afterimage drew this button without blocking; the returned dialog must not keep
        // that.
        EXPECT_TRUE(s.Drawn(s.ok->gameObject()).front().blocksRaycasts);
    }
}

TEST(Transition, AWholeScreenFadesWithoutGrowing) {
    UiScene s;
    GameObject* screen = s.engine.CreateObject("Screen", s.canvasObject);
    screen->transform().SetStretch();
    Image* art = s.AddImage("Art", {0, 0}, {400, 400}, screen);
    screen->SetActive(false);
    std::vector<DrawItem> items;
    auto drawn = [&] {
        s.engine.events().CollectDrawItems(items);
        for (const DrawItem& i : items)
            if (i.graphic == art) return i;
        // A default item has a null graphic, which the checks below take to mean not drawn.
        return DrawItem{};
    };
    transition::Enter(screen);
    float previous = -1;
    for (int f = 0; f < Frames(transition::kEnterSeconds); ++f) {
        DrawItem d = drawn();
        ASSERT_NE(d.graphic, nullptr);
        EXPECT_TRUE(d.present.IsIdentity());
        EXPECT_GE(d.alpha, previous);
        previous = d.alpha;
        s.engine.Step(kFrame);
    }
    EXPECT_FLOAT_EQ(drawn().alpha, 1.0f);
    transition::Exit(screen);
    s.engine.Step(kFrame);
    EXPECT_LT(drawn().alpha, 1.0f);
    for (int f = 0; f < Frames(transition::kExitSeconds); ++f) s.engine.Step(kFrame);
    EXPECT_EQ(drawn().graphic, nullptr);
}

TEST(Transition, APresentedTextGrowsAsAPictureAtTheSizeItWasLaidOutAt) {
    DrawList list;
    const Vec2 quad[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    list.AddQuad(nullptr, 1, quad, {0, 0, 1, 1}, Color::White());
    const std::string text = "PLAY";
    // Recorded after the quad, so this is command 1. The list gets the string's address, hence a
    // named local that outlives the Present call.
    list.AddText(&text, quad, 20, Color::White(), TextAlign::MiddleCenter, FontStyle::Bold, false);
    // Halves the size about the centre (5, 5), the rightmost factor acting first: 0 goes to -5,
    // -2.5 and 2.5, and 10 goes to 5, 2.5 and 7.5.
    const Affine2 grow =
        Affine2::Translate({5, 5}) * Affine2::Scale({0.5f, 0.5f}) * Affine2::Translate({-5, -5});
    list.Present(0, 0, grow);
    EXPECT_FLOAT_EQ(list.vertices[0].position.x, 2.5f);
    EXPECT_FLOAT_EQ(list.vertices[2].position.y, 7.5f);
    EXPECT_FLOAT_EQ(list.commands[1].fontPixels, 20.0f) << "the glyphs are made at their own size";
    // The scale travels apart from the font size: glyphs made for 20 pixels are drawn at half
    // size.
    EXPECT_FLOAT_EQ(list.commands[1].drawScale, 0.5f);
}
