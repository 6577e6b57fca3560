// The pools: one list per template, the oldest free instance handed out first, growth by one when
// none is free, instances given back (at once or after a delay) waiting switched off under the
// pool manager, and the templates that must never share (the two combo rings are one type).
#include <gtest/gtest.h>

#include <vector>

#include "app/effect_templates.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "feedback/combo_effect.h"
#include "core/pool_manager.h"

using namespace numivo;

namespace {

class Piece : public Recycler {};

// A canvas with a pool manager, a parent that takes handed-out instances and two templates of
// the same kind, switched off under a templates object as the scene keeps them.
class Pools : public ::testing::Test {
protected:
    Pools() : engine({1080, 1920, 1}) {
        GameObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        GameObject* pool = engine.CreateObject("Pool", canvas);
        pools = pool->AddComponent<PoolManager>();
        user = engine.CreateObject("User", canvas);
        templates = engine.CreateObject("Templates", canvas);
        templates->SetActive(false);
        first = MakeTemplate("First");
        second = MakeTemplate("Second");
    }

    Piece* MakeTemplate(const char* name) {
        auto* t = engine.CreateObject(name, templates)->AddComponent<Piece>();
        t->factory = [this, name](Engine& e) -> Recycler* {
            return e.CreateObject(std::string(name) + " copy", pools->gameObject())->AddComponent<Piece>();
        };
        return t;
    }

    bool Free(Recycler* r) const {
        return r->State == RECYCLE_STATE::PREPARED && !r->gameObject()->activeSelf() &&
               r->gameObject()->parent() == pools->gameObject();
    }
    bool InUse(Recycler* r) const {
        return r->State == RECYCLE_STATE::OCCUPIED && r->gameObject()->activeSelf() &&
               r->gameObject()->parent() == user;
    }
    std::size_t PoolSize(Recycler* templ) const {
        auto it = pools->objectPools.find(templ);
        return it == pools->objectPools.end() ? 0 : it->second.size();
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.Step(1.0f / 60);
    }

    Engine engine;
    PoolManager* pools = nullptr;
    GameObject* user = nullptr;
    GameObject* templates = nullptr;
    Piece* first = nullptr;
    Piece* second = nullptr;
};

}  // namespace

TEST_F(Pools, TheFirstRequestMakesThePoolAndHandsOutItsOneInstance) {
    Piece* a = pools->GetObject(first, user);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, first);
    EXPECT_TRUE(InUse(a));
    EXPECT_EQ(PoolSize(first), 1u);
    EXPECT_EQ(pools->objectPools.at(first)[0], a);
    EXPECT_FALSE(first->gameObject()->activeInHierarchy()) << "the template itself is never handed out";

    // A second request while the first is in use grows the pool by one.
    Piece* b = pools->GetObject(first, user);
    EXPECT_NE(b, a);
    EXPECT_TRUE(InUse(a));
    EXPECT_TRUE(InUse(b));
    EXPECT_EQ(PoolSize(first), 2u);
}

TEST_F(Pools, AnInstanceGivenBackIsTheNextOneHandedOut) {
    Piece* a = pools->GetObject(first, user);
    Piece* b = pools->GetObject(first, user);
    a->Recycle();
    EXPECT_TRUE(Free(a));
    EXPECT_EQ(pools->GetObject(first, user), a);
    EXPECT_EQ(PoolSize(first), 2u) << "no instance is made while one is free";

    // With several free, the oldest goes first.
    b->Recycle();
    a->Recycle();
    EXPECT_EQ(pools->GetObject(first, user), a);
    EXPECT_EQ(pools->GetObject(first, user), b);
    EXPECT_EQ(PoolSize(first), 2u);
}

TEST_F(Pools, TwoTemplatesOfOneKindNeverShareInstances) {
    Piece* a = pools->GetObject(first, user);
    a->Recycle();
    Piece* b = pools->GetObject(second, user);
    EXPECT_NE(b, a);
    EXPECT_TRUE(Free(a));
    EXPECT_EQ(PoolSize(first), 1u);
    EXPECT_EQ(PoolSize(second), 1u);
    EXPECT_EQ(pools->GetObject(first, user), a);
}

TEST_F(Pools, TheTwoComboRingsKeepSeparatePools) {
    EffectTemplates fx = BuildEffectTemplates(engine, templates);
    ComboEffect* ring = pools->GetObject(fx.combo, user);
    ASSERT_NE(ring, nullptr);
    ring->Recycle();
    ComboEffect* ring2 = pools->GetObject(fx.combo2, user);
    ASSERT_NE(ring2, nullptr);
    EXPECT_NE(ring2, ring);
    EXPECT_TRUE(Free(ring));
    EXPECT_EQ(PoolSize(fx.combo), 1u);
    EXPECT_EQ(PoolSize(fx.combo2), 1u);
}

TEST_F(Pools, RecycleDelayGivesTheInstanceBackAfterItsTime) {
    Piece* a = pools->GetObject(first, user);
    a->RecycleDelay(0.5f);
    Run(0.45f);
    EXPECT_TRUE(InUse(a));
    Run(0.1f);
    EXPECT_TRUE(Free(a));
}

TEST_F(Pools, AFreeInstanceSwitchedOnBySomethingElseIsNotHandedOut) {
    Piece* a = pools->GetObject(first, user);
    a->Recycle();
    a->gameObject()->SetActive(true);
    EXPECT_FALSE(a->IsPrepared());
    Piece* b = pools->GetObject(first, user);
    EXPECT_NE(b, a);
    EXPECT_EQ(PoolSize(first), 2u);
}

TEST_F(Pools, CreatePoolRefusesAMissingTemplateAndASecondPool) {
    EXPECT_FALSE(pools->CreatePool(nullptr, 2));
    EXPECT_TRUE(pools->CreatePool(first, 3));
    EXPECT_FALSE(pools->CreatePool(first, 1));
    ASSERT_EQ(PoolSize(first), 3u);
    for (Recycler* r : pools->objectPools.at(first)) EXPECT_TRUE(Free(r));
}

TEST_F(Pools, RestoreObjGivesBackEveryInstanceOfItsTemplateOnly) {
    Piece* a = pools->GetObject(first, user);
    Piece* b = pools->GetObject(first, user);
    Piece* c = pools->GetObject(second, user);
    pools->Restore_Obj(first);
    EXPECT_TRUE(Free(a));
    EXPECT_TRUE(Free(b));
    EXPECT_TRUE(InUse(c));
}
