/*
 * Drives a fresh Engine in each test and checks the object tree, component callbacks, rectangle
 * placement, ids and time against hand-worked results. Objects and components are made through the
 * engine and reached by plain pointers, so the engine has to live as long as the test uses them.
 * Callback order is seen through Recorder, which appends to a string vector owned by the test.
 * That vector is declared before the engine, because locals are destroyed in reverse order and the
 * engine's teardown still writes to it. Frames pass only through Step, whose argument is the frame
 * time in seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace numivo;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes every life-cycle call into a shared journal.
class Recorder : public Component {
public:
    // The journal is borrowed, not owned, and has to outlive this component. The tag goes before
    // the dot in each entry, so two recorders can share one journal: tag "a" gives "a.Awake".
    explicit Recorder(std::vector<std::string>* journal, std::string tag = "r") : journal_(journal), tag_(tag) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }

private:
    void Note(const char* what) { journal_->push_back(tag_ + "." + what); }
    std::vector<std::string>* journal_;
    std::string tag_;
};

}  // namespace

TEST(GameObject, FindByPathAndSiblingOrder) {
    Engine e;
    GameObject* root = e.CreateObject("GameUI");
    GameObject* score = e.CreateObject("scoreTxt", root);
    GameObject* best = e.CreateObject("bestTxt", root);
    GameObject* deep = e.CreateObject("label", best);
    EXPECT_EQ(e.Find("GameUI/scoreTxt"), score);
    EXPECT_EQ(e.Find("GameUI/bestTxt/label"), deep);
    EXPECT_EQ(root->Find("bestTxt/label"), deep);
    EXPECT_EQ(e.Find("GameUI/nothing"), nullptr);
    EXPECT_EQ(e.Find("Other"), nullptr);
    EXPECT_EQ(deep->Path(), "GameUI/bestTxt/label");

    score->SetAsLastSibling();
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0], best);
    EXPECT_EQ(root->children()[1], score);
    score->SetSiblingIndex(0);
    EXPECT_EQ(score->GetSiblingIndex(), 0);
}

TEST(GameObject, ActiveInHierarchyFollowsParents) {
    std::vector<std::string> j;  // outlives the engine, whose teardown still reports
    Engine e;
    GameObject* screen = e.CreateObject("Screen");
    GameObject* button = e.CreateObject("Button", screen);
    button->AddComponent<Recorder>(&j);
    // Drops the entries made while the component was added, so that the comparison below sees the
    // toggles alone.
    j.clear();

    screen->SetActive(false);
    EXPECT_FALSE(button->activeInHierarchy());
    EXPECT_TRUE(button->activeSelf());
    // The button is already off through its parent, so clearing its own flag reports nothing.
    // Turning the screen on again reports nothing either, because that flag still holds the button
    // off. Four toggles therefore leave two entries: one OnDisable from the first and one OnEnable
    // from the last.
    button->SetActive(false);
    screen->SetActive(true);
    EXPECT_FALSE(button->activeInHierarchy());
    button->SetActive(true);
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(j, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));

    // Moving under an inactive parent deactivates in the hierarchy.
    GameObject* hidden = e.CreateObject("Hidden");
    hidden->SetActive(false);
    button->SetParent(hidden);
    EXPECT_FALSE(button->activeInHierarchy());
    EXPECT_EQ(j.back(), "r.OnDisable");
}

TEST(Component, LifeCycleOrder) {
    std::vector<std::string> j;  // outlives the engine, whose teardown still reports
    Engine e;
    GameObject* a = e.CreateObject("A");
    GameObject* b = e.CreateObject("B");
    b->SetActive(false);
    a->AddComponent<Recorder>(&j, "a");
    b->AddComponent<Recorder>(&j, "b");
    // Awake at creation, even on an inactive object; OnEnable only when active.
    EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake"}));
    j.clear();
    // Two frames show that Start comes once, ahead of the first Update, and that the inactive b
    // gets neither.
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_EQ(j, (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
    j.clear();
    b->SetActive(true);
    e.Step(kFrame);
    // b.Start stands before a.Update although a was created first: pending Starts run before the
    // frame's Updates, not just before their own component's.
    EXPECT_EQ(j, (std::vector<std::string>{"b.OnEnable", "b.Start", "a.Update", "b.Update"}));
    j.clear();
    e.SetApplicationPause(true);
    // No frame follows before the check, so OnDisable and OnDestroy have to arrive, and the name
    // has to stop resolving, within Destroy itself, even while paused.
    e.Destroy(a);
    EXPECT_EQ(j, (std::vector<std::string>{"a.Pause", "b.Pause", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(e.Find("A"), nullptr);
    j.clear();
    e.Step(kFrame);
    EXPECT_TRUE(j.empty()) << "a game in the background runs no frames";
    e.SetApplicationPause(false);
    // Resuming is reported to Recorder as well; clearing here leaves just the frame's own calls to
    // compare.
    j.clear();
    e.Step(kFrame);
    EXPECT_EQ(j, (std::vector<std::string>{"b.Update"}));
}

TEST(Component, BuildScopeDefersAwakeUntilReferencesAreSet) {
    struct NeedsPartner : Component {
        Component* partner = nullptr;
        bool partnerSetAtAwake = false;
        void Awake() override { partnerSetAtAwake = partner != nullptr; }
    };
    Engine e;
    NeedsPartner* n;
    {
        // Outside such a scope Awake runs inside AddComponent, as LifeCycleOrder shows, which is
        // before the next line can set the partner. The flag would then stay false. The inner
        // braces matter: the scope has to end before the flag is read.
        Engine::BuildScope build(e);
        n = e.CreateObject("N")->AddComponent<NeedsPartner>();
        n->partner = e.CreateObject("P")->AddComponent<NeedsPartner>();
    }
    EXPECT_TRUE(n->partnerSetAtAwake);
}

TEST(RectTransform, AnchorsPivotAndWorldPosition) {
    Engine e;
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->transform().SetSizeDelta({1080, 1920});
    canvas->transform().SetLocalScale({0.5f, 0.5f, 1});
    // With the canvas centred here, its top-left corner lies at (-540, 960) in its own units. The
    // panel's offset of (10, -20) moves that to (-530, 940), and the scale of 0.5 gives the world
    // point (-265, 470). The z of 90 comes down from the canvas.
    canvas->transform().SetPosition({0, 0, 90});

    GameObject* panel = e.CreateObject("Panel", canvas);
    // Anchored at the top-left corner, pivot at its own top-left.
    panel->transform().SetAnchors({0, 1}, {0, 1});
    panel->transform().SetPivot({0, 1});
    panel->transform().SetSizeDelta({200, 100});
    panel->transform().SetAnchoredPosition({10, -20});
    Vec3 p = panel->transform().position();
    EXPECT_FLOAT_EQ(p.x, (-540 + 10) * 0.5f);
    EXPECT_FLOAT_EQ(p.y, (960 - 20) * 0.5f);
    EXPECT_FLOAT_EQ(p.z, 90);

    // A stretched child takes the parent's size plus sizeDelta.
    GameObject* fill = e.CreateObject("Fill", panel);
    fill->transform().SetStretch();
    fill->transform().SetSizeDelta({-20, -20});
    EXPECT_EQ(fill->transform().size(), (Vec2{180, 80}));
    // Its centre is the panel's centre.
    Vec3 c = fill->transform().position();
    // The panel's position is its top-left pivot, so its centre is half its size away: 100 right
    // and 50 down, halved by the canvas scale. That is (-265 + 50, 470 - 25) = (-215, 445).
    EXPECT_FLOAT_EQ(c.x, p.x + 100 * 0.5f);
    EXPECT_FLOAT_EQ(c.y, p.y - 50 * 0.5f);

    // Setting the world position round-trips through rotation and scale.
    panel->transform().SetLocalRotation(30);
    fill->transform().SetPosition({12, -7, 90});
    Vec3 back = fill->transform().position();
    EXPECT_NEAR(back.x, 12, 1e-4);
    EXPECT_NEAR(back.y, -7, 1e-4);

    // A mirrored parent mirrors the child's world x axis.
    panel->transform().SetLocalRotation(0);
    panel->transform().SetLocalScale({-1, 1, 1});
    EXPECT_LT(fill->transform().lossyScale().x, 0);
}

TEST(RectTransform, SetParentKeepsWorldPlacement) {
    Engine e;
    GameObject* a = e.CreateObject("A");
    a->transform().SetLocalScale({2, 2, 1});
    a->transform().SetAnchoredPosition({5, 5});
    a->transform().SetLocalRotation(90);
    GameObject* b = e.CreateObject("B");
    b->transform().SetAnchoredPosition({1, 2});
    // Keeping the world placement means the local values have to change: b's local scale and
    // rotation must cancel a's factor of 2 and quarter turn for the world scale to stay 1 and the
    // rotation 0.
    b->SetParent(a, true);
    EXPECT_NEAR(b->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(b->transform().position().y, 2, 1e-4);
    EXPECT_NEAR(b->transform().lossyScale().x, 1, 1e-4);
    EXPECT_NEAR(b->transform().rotation(), 0, 1e-3);
    // Without keeping, the local values stay and the world placement changes.
    GameObject* c = e.CreateObject("C");
    c->transform().SetAnchoredPosition({1, 0});
    c->SetParent(a, false);
    // The local (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2), then moved by a's (5,
    // 5) to (5, 7).
    EXPECT_NEAR(c->transform().position().x, 5, 1e-4);
    EXPECT_NEAR(c->transform().position().y, 7, 1e-4);
}

TEST(Engine, StaleIdsResolveToNothing) {
    std::vector<std::string> journal;
    Engine e;
    GameObject* go = e.CreateObject("Temp");
    auto* rec = go->AddComponent<Recorder>(&journal);
    // The ids are copied while the object still exists; after Destroy its pointers must not be
    // followed, but an id can still be asked about.
    ObjectId goId = go->id(), compId = rec->id();
    EXPECT_EQ(e.ResolveObject(goId), go);
    EXPECT_EQ(e.ResolveComponent(compId), rec);
    EXPECT_EQ(e.ResolveComponent(goId), nullptr);  // an object's id is not a component's
    e.Destroy(go);
    e.Step(kFrame);
    EXPECT_EQ(e.ResolveObject(goId), nullptr);
    EXPECT_EQ(e.ResolveComponent(compId), nullptr);
    // A new object reusing the slot gets a new generation.
    GameObject* again = e.CreateObject("Again");
    EXPECT_NE(again->id(), goId);
    EXPECT_EQ(e.ResolveObject(goId), nullptr);
}

TEST(Time, TimeScaleStandsScaledTimeStill) {
    Engine e;
    // The totals below are absolute, so they rely on time starting from zero with this engine,
    // whatever earlier tests in the process have stepped.
    e.Step(0.25f);
    e.Step(0.25f);
    Time::SetTimeScale(0);
    e.Step(0.25f);
    EXPECT_DOUBLE_EQ(Time::time(), 0.5);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.75);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.25f);
    Time::SetTimeScale(2);
    // At scale 2 a step of 0.25 adds 0.5 to the scaled time, taking it from 0.5 to 1.0.
    e.Step(0.25f);
    EXPECT_DOUBLE_EQ(Time::time(), 1.0);
    // A stall counts as at most a third of a second.
    Time::SetTimeScale(1);
    e.Step(5.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6);
    // Frames at scale 0 and the shortened stall count like others: five Steps, five frames.
    EXPECT_EQ(Time::frameCount(), 5);
}
