// The pointer from raw events to buttons: input phases, the gamepad's stick and buttons, canvas
// scaling, raycasts and clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/ui.h"
#include "ui_scene.h"

using namespace numivo;

using numivo::testing::kFrame;
using numivo::testing::UiScene;

TEST(Input, OnePhaseChangePerFrameInArrivalOrder) {
    Engine e;
    InputState& in = e.input();
    in.QueueKeyDown(Key::R);
    in.QueueKeyUp(Key::R);
    in.QueuePointerDown({10, 10});
    in.QueuePointerMove({20, 10});
    in.QueuePointerUp({30, 10});
    e.Step(kFrame);
    EXPECT_TRUE(in.GetKeyDown(Key::R));
    EXPECT_EQ(in.touchCount(), 0);  // later events wait behind the key's release
    e.Step(kFrame);
    EXPECT_TRUE(in.GetKeyUp(Key::R));
    EXPECT_FALSE(in.GetKey(Key::R));
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), (Vec2{20, 10}));  // the move joins the press's frame
    e.Step(kFrame);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.touchCount(), 1);  // the touch is still reported in the frame it ends
    EXPECT_EQ(in.mousePosition(), (Vec2{30, 10}));
    e.Step(kFrame);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, HeldPointerIsStationaryOrMovedAndSecondPressIsIgnored) {
    Engine e;
    InputState& in = e.input();
    in.QueuePointerDown({10, 10});
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(in.GetMouseButton(0));
    in.QueuePointerMove({15, 12});
    e.Step(kFrame);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{5, 2}));
    in.QueuePointerDown({500, 500});  // multi-touch is off
    e.Step(kFrame);
    EXPECT_EQ(in.mousePosition(), (Vec2{15, 12}));
    // Losing focus cancels the held pointer: no release lands anywhere, then or on coming back.
    e.SetApplicationPause(true);
    e.Step(kFrame);
    e.SetApplicationPause(false);
    e.Step(kFrame);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TheStickIsQuietInItsDeadZoneAndRisesToOneAtTheRim) {
    struct Case {
        Vec2 raw, seen;
    };
    const float nan = std::nanf("");
    for (Case c : {Case{{0.2f, 0}, {}}, Case{{0.17f, -0.17f}, {}}, Case{{0.25f, 0}, {}},
                   Case{{0.625f, 0}, {0.5f, 0}}, Case{{0, -1}, {0, -1}}, Case{{-1, 0}, {-1, 0}},
                   // the square's corner is the rim, past it is the edge, nonsense is the middle
                   Case{{1, 1}, {0.70710678f, 0.70710678f}}, Case{{5, 0}, {1, 0}},
                   Case{{nan, 0.9f}, {0, 0.8666667f}}, Case{{nan, nan}, {}}}) {
        Vec2 seen = InputState::StickBeyondDeadZone(c.raw);
        EXPECT_NEAR(seen.x, c.seen.x, 1e-5f) << c.raw.x << ", " << c.raw.y;
        EXPECT_NEAR(seen.y, c.seen.y, 1e-5f) << c.raw.x << ", " << c.raw.y;
    }
}

TEST(Input, TheStickKeepsItsLatestPlaceAndThePadsButtonsAreKeys) {
    Engine e;
    InputState& in = e.input();
    in.QueuePadStick({0.5f, 0});
    in.QueuePadStick({-1, 0});
    in.QueueKeyDown(Key::PadB);
    e.Step(kFrame);
    EXPECT_EQ(in.padStick(), (Vec2{-1, 0})) << "only the latest report of a frame counts";
    EXPECT_TRUE(in.GetBackKeyDown()) << "B is the back key";
    EXPECT_TRUE(in.GetKeyDown(Key::PadB));
    e.Step(kFrame);
    EXPECT_EQ(in.padStick(), (Vec2{-1, 0})) << "a stick held still stays where it is";
    EXPECT_FALSE(in.GetBackKeyDown());
    EXPECT_TRUE(in.GetKey(Key::PadB));
    // Losing focus lets go of the stick and the buttons.
    e.SetApplicationPause(true);
    e.Step(kFrame);
    e.SetApplicationPause(false);
    e.Step(kFrame);
    EXPECT_EQ(in.padStick(), (Vec2{}));
    EXPECT_FALSE(in.GetKey(Key::PadB));
}

TEST(Canvas, FitsTheWidthOrTheHeightOfTheReference) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    for (Case c : {Case{1080, 1920, 0, 1.0f}, Case{540, 960, 0, 0.5f}, Case{1536, 2048, 1, 2048 / 1920.0f},
                   Case{1536, 2048, 0, 1536 / 1080.0f}}) {
        UiScene s(c.w, c.h);
        s.canvasObject->GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(s.canvas->scaleFactor(), c.scale, 1e-4) << c.w << "x" << c.h;
        // The canvas fills the screen on the view plane, 100 units in front of the camera.
        Vec2 size = s.canvasObject->transform().size();
        EXPECT_NEAR(size.x * c.scale, c.w, 0.01);
        EXPECT_NEAR(size.y * c.scale, c.h, 0.01);
        EXPECT_FLOAT_EQ(s.canvasObject->transform().position().z, 90);
    }
    // At the reference, one world unit is 192 layout units and the view is 10 units tall.
    UiScene s;
    Image* img = s.AddImage("Block", {192, 0}, {134, 116});
    EXPECT_NEAR(img->transform().position().x, 1.0f, 1e-5);
    Camera* cam = Camera::main();
    Vec3 world = cam->ScreenToWorldPoint({1080, 1920, 0});
    EXPECT_NEAR(world.y, 5, 1e-5);
    EXPECT_NEAR(world.x, 5 * 1080.0f / 1920.0f, 1e-5);
    EXPECT_NEAR(world.z + 100, 90, 1e-5);  // a pointer's world point plus 100 lands on the plane
    Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 1080, 1e-3);
}

TEST(EventSystem, ClickReachesTheTopmostTargetOnly) {
    UiScene s;
    Image* buttonImage = s.AddImage("Play", {0, -300}, {400, 160});
    auto* button = buttonImage->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    s.Tap(s.ScreenOf({0, -300}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(s.engine.events().Raycast(s.ScreenOf({0, -300})) == buttonImage->gameObject());

    s.Tap(s.ScreenOf({0, 300}));  // a miss
    EXPECT_EQ(clicks, 1);

    // A cover drawn later takes the pointer, unless it lets it through.
    Image* cover = s.AddImage("Cover", {0, 0}, {1080, 1920});
    s.Tap(s.ScreenOf({0, -300}));
    EXPECT_EQ(clicks, 1);
    cover->raycastTarget = false;
    s.Tap(s.ScreenOf({0, -300}));
    EXPECT_EQ(clicks, 2);

    // Inactive and non-interactable buttons do nothing.
    button->SetInteractable(false);
    s.Tap(s.ScreenOf({0, -300}));
    button->SetInteractable(true);
    buttonImage->gameObject()->SetActive(false);
    s.Tap(s.ScreenOf({0, -300}));
    EXPECT_EQ(clicks, 2);

    // A press that leaves the button before release is no click.
    buttonImage->gameObject()->SetActive(true);
    s.engine.input().QueuePointerDown(s.ScreenOf({0, -300}));
    s.engine.Step(kFrame);
    EXPECT_TRUE(button->pressed());
    s.engine.input().QueuePointerUp(s.ScreenOf({0, 600}));
    s.engine.Step(kFrame);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystem, PointerOverUiAndListenersOnBlocks) {
    UiScene s;
    Image* block = s.AddImage("Block", {100, 100}, {134, 116});
    block->raycastTarget = false;
    auto* trigger = block->gameObject()->AddComponent<EventTrigger>();
    int downs = 0;
    trigger->Add(EventTrigger::Type::PointerDown, [&](PointerEventData&) { ++downs; });
    s.engine.input().QueuePointerMove(s.ScreenOf({100, 100}));
    s.engine.Step(kFrame);
    EXPECT_FALSE(s.engine.events().IsPointerOverUI());
    s.Tap(s.ScreenOf({100, 100}));
    EXPECT_EQ(downs, 0);  // not a target until an item is armed
    block->raycastTarget = true;
    EXPECT_TRUE(s.engine.events().IsPointerOverUI());
    s.Tap(s.ScreenOf({100, 100}));
    EXPECT_EQ(downs, 1);
}

TEST(EventSystem, DragOnAButtonInAListScrollsTheList) {
    UiScene s;
    Image* viewport = s.AddImage("List", {0, 0}, {800, 600});
    auto* scroll = viewport->gameObject()->AddComponent<ScrollRect>();
    GameObject* content = s.engine.CreateObject("Content", viewport->gameObject());
    content->transform().SetAnchors({0.5f, 1}, {0.5f, 1});
    content->transform().SetPivot({0.5f, 1});
    content->transform().SetSizeDelta({800, 1800});
    scroll->content = &content->transform();
    scroll->inertia = false;
    Image* itemImage = s.AddImage("Item", {0, -100}, {700, 160}, content);
    auto* item = itemImage->gameObject()->AddComponent<Button>();
    int clicks = 0;
    item->AddListener([&] { ++clicks; });

    Vec2 start = s.ScreenOf({0, -100});
    s.engine.input().QueuePointerDown(start);
    s.engine.Step(kFrame);
    for (int i = 1; i <= 10; ++i) {
        s.engine.input().QueuePointerMove(start + Vec2{0, 30.0f * i});
        s.engine.Step(kFrame);
    }
    s.engine.input().QueuePointerUp(start + Vec2{0, 300});
    s.engine.Step(kFrame);
    EXPECT_EQ(clicks, 0);
    // Dragging up by 300 px (300 layout units here) moves the content up, less the threshold.
    EXPECT_GT(content->transform().anchoredPosition().y, 250);
    EXPECT_LE(content->transform().anchoredPosition().y, 300.01);

    // The list never scrolls past its ends.
    scroll->SetNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().y, 1200);
    s.engine.input().QueuePointerDown(start);
    s.engine.Step(kFrame);
    for (int i = 1; i <= 5; ++i) {
        s.engine.input().QueuePointerMove(start + Vec2{0, 200.0f * i});
        s.engine.Step(kFrame);
    }
    s.engine.input().QueuePointerUp(start + Vec2{0, 1000});
    s.engine.Step(kFrame);
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().y, 1200);
}

TEST(EventSystem, DrawOrderFollowsSiblingsAndSortingOverrides) {
    UiScene s;
    Image* a = s.AddImage("A", {0, 0}, {100, 100});
    Image* b = s.AddImage("B", {0, 0}, {100, 100});
    EXPECT_EQ(s.engine.events().Raycast(s.ScreenOf({0, 0})), b->gameObject());
    // A nested canvas with a higher sorting order lifts its subtree above later siblings.
    auto* lift = a->gameObject()->AddComponent<Canvas>();
    lift->overrideSorting = true;
    lift->sortingOrder = 1;
    EXPECT_EQ(s.engine.events().Raycast(s.ScreenOf({0, 0})), a->gameObject());
    // A canvas group that lets the pointer through.
    auto* group = a->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(s.engine.events().Raycast(s.ScreenOf({0, 0})), b->gameObject());
    std::vector<DrawItem> items;
    s.engine.events().CollectDrawItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].graphic, a);
}
