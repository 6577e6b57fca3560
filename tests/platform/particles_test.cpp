// Particle systems: emission (rate, bursts, cap), life and death, control, replay when switched on
// again (pooled effects), over-lifetime blending, motion, shapes, simulation spaces, determinism and
// drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/particles.h"
#include "platform/sprite.h"

using namespace numivo;

namespace {

// Every test here sets up a particle system through its public fields, starts it with Play, Emit
// or by switching its object on, and advances the engine in fixed steps. It then checks the live
// count, the particle array or the quads that Populate writes. Most tests go through
// ParticleScene, which owns the engine and keeps pointers to the object and system made in it.
// After Play the particles come during the next steps, so a step must pass before the count is
// read, while Emit adds its particles at once. Table cases build a fresh scene each, so nothing
// carries over between them.
constexpr float kFrame = 1.0f / 60.0f;

// One particle system on a root object, not playing until the test says so.
struct ParticleScene {
    // The third value seeds the engine's random source: the determinism test compares the engine's
    // next number with that of Random(7). The engine is declared before the two pointers, so it is
    // ready when the body makes the object.
    ParticleScene() : engine({1080, 1920, 7}) {
        object = engine.CreateObject("Effect");
        system = object->AddComponent<ParticleSystem>();
        system->playOnEnable = false;
        // With no steady rate, a test's counts come purely from the bursts, rate or Emit calls it
        // sets itself.
        system->emission.rateOverTime = 0;
    }
    // Turns seconds into a whole number of steps. Rounding to the nearest matters because a
    // quotient such as 0.4 / kFrame may land a hair below 24, and truncating it would lose a
    // frame. Run(0.5f, 0.25f) makes two steps.
    void Run(float seconds, float frame = kFrame) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / frame)); i < n; ++i) engine.Step(frame);
    }
    // Calls Populate directly with an identity transform, so for a system on an unmoved root
    // object the vertices come out in the same coordinates as the particles' positions.
    DrawList Draw(float alpha = 1) const {
        DrawList list;
        system->Populate(list, DrawContext{Affine2{}, alpha});
        return list;
    }
    Engine engine;
    GameObject* object;
    ParticleSystem* system;
};

// The mean of the four corners, which is the same whatever the quad's size or rotation. It relies
// on a command's corners lying next to each other from firstVertex.
Vec2 QuadCentre(const DrawList& list, const DrawCommand& c) {
    Vec2 sum;
    for (std::uint32_t i = 0; i < 4; ++i) sum += list.vertices[c.firstVertex + i].position;
    return sum / 4;
}

}  // namespace

TEST(Particles, BurstEmitsItsCountAndEndsWhenCycleAndLastParticleAreOver) {
    struct Case {
        float duration, lifetime, end;  // the system ends at the later of the two
    };
    // The first case ends with its particles, after the cycle is over; the second ends with its
    // cycle, long after its particles have died.
    for (Case c : {Case{0.5f, 1.0f, 1.0f}, Case{2.0f, 0.5f, 2.0f}}) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        ParticleScene s;
        s.system->loop = false;
        s.system->duration = c.duration;
        s.system->startLifetime = c.lifetime;
        s.system->emission.bursts = {{0, 12}};
        s.system->Play();
        // The burst at time 0 fires in this first step, so the runs below start one frame into the
        // cycle.
        s.engine.Step(kFrame);
        EXPECT_EQ(s.system->particleCount(), 12);
        s.Run(c.end - 0.1f);
        EXPECT_TRUE(s.system->isPlaying());
        // Just before the end the first case has live particles but no emission (0.5 > 0.9 is
        // false). The second has no particles left but still emits (2.0 > 1.9), and either one is
        // enough to keep isPlaying true.
        EXPECT_EQ(s.system->isEmitting(), c.duration > c.end - 0.1f);
        s.Run(0.2f);
        EXPECT_EQ(s.system->particleCount(), 0);
        EXPECT_FALSE(s.system->isPlaying());
        EXPECT_FALSE(s.system->isEmitting());
    }
}

TEST(Particles, RepeatingBurstFiresItsCycles) {
    ParticleScene s;
    s.system->duration = 1;
    // Outlives the whole test, so the count is the total fired so far.
    s.system->startLifetime = 5;
    s.system->emission.bursts = {{0.1f, 4, 3, 0.2f}};  // at 0.1, 0.3 and 0.5
    s.system->Play();
    s.Run(0.2f);
    EXPECT_EQ(s.system->particleCount(), 4);
    s.Run(0.7f);
    // At 0.9 s the three firings of four particles are all in.
    EXPECT_EQ(s.system->particleCount(), 12);
    // The loop's second cycle starts its bursts again. (Frames are checked between burst times:
    // a frame ending exactly on one is a matter of rounding.)
    s.Run(0.25f);
    EXPECT_EQ(s.system->particleCount(), 16);
    s.Run(0.5f);
    // At 1.65 s the second cycle has also fired at 1.3 and 1.5: six firings of four.
    EXPECT_EQ(s.system->particleCount(), 24);
}

TEST(Particles, BurstTimesAreHeldToTheCycle) {
    struct Case {
        const char* name;
        // In order: the time of the first firing, the particles per firing, the number of firings
        // (0 repeats without end) and the seconds between firings.
        ParticleBurst burst;
        bool loop;
        float run;
        int expected;
    };
    // Cycles last 1 s; bursts of one particle, so the count is the number of firings.
    const Case cases[] = {
        {"on the cycle's end", {1.0f, 1, 1, 0.1f}, false, 1.1f, 1},
        {"after the end: fires as it ends", {3.0f, 1, 1, 0.1f}, false, 1.1f, 1},
        {"at the end of each cycle of a loop", {1.0f, 1, 1, 0.1f}, true, 2.1f, 2},
        {"repeats cut by the end", {0.5f, 1, 3, 0.3f}, false, 1.5f, 2},
        // 0, 0.25, 0.5, 0.75, then 0 of the next cycle: never twice where the cycles meet.
        {"endless repeats in a loop", {0, 1, 0, 0.25f}, true, 1.1f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleScene s;
        s.system->duration = 1;
        s.system->loop = c.loop;
        s.system->startLifetime = 5;
        s.system->emission.bursts = {c.burst};
        s.system->Play();
        s.Run(c.run);
        // For the repeats cut by the end, the firings fall at 0.5 and 0.8; the third would come at
        // 1.1, past the 1 s cycle, and is dropped, which leaves 2.
        EXPECT_EQ(s.system->particleCount(), c.expected);
    }
}

TEST(Particles, RateOverTimeEmitsItsRateInOneSecondAcrossCycles) {
    for (float rate : {7.5f, 30.0f, 100.0f}) {
        SCOPED_TRACE(rate);
        ParticleScene s;
        s.system->duration = 0.4f;  // wraps twice within the second
        s.system->startLifetime = 5;
        // Far above the highest rate tested, so the cap plays no part in the count.
        s.system->maxParticles = 1000;
        s.system->emission.rateOverTime = rate;
        s.system->Play();
        s.Run(0.2f);
        // Makes sure there is a particle before the address of the storage is taken. Even the
        // lowest rate gives 7.5 × 0.2 = 1.5 particles by now.
        ASSERT_GT(s.system->particleCount(), 0);
        const Particle* storage = s.system->particles().data();
        s.Run(0.8f);
        // The part of a particle left over from a frame has to carry into the next: at 7.5 per
        // second a frame is worth 0.125 particles, and rounding every frame by itself would emit
        // none. The tolerance of one covers the fraction still pending at the end.
        EXPECT_NEAR(s.system->particleCount(), rate, 1.0);
        // Room for maxParticles is made up front: a running emitter never moves its particles.
        EXPECT_EQ(s.system->particles().data(), storage);
    }
}

TEST(Particles, MaxParticlesCapsRateBurstsAndEmit) {
    ParticleScene s;
    s.system->maxParticles = 25;
    s.system->startLifetime = 5;
    s.system->emission.rateOverTime = 1000;
    s.system->emission.bursts = {{0, 100}};
    s.system->Play();
    s.Run(0.5f);
    // The rate alone would give 500 particles in this time and the burst another 100. None has
    // died to free a place, so Emit below finds no room either.
    EXPECT_EQ(s.system->particleCount(), 25);
    s.system->Emit(10);
    EXPECT_EQ(s.system->particleCount(), 25);
}

TEST(Particles, StopLetsParticlesLiveOutAndClearRemovesThem) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear" : "live out");
        ParticleScene s;
        s.system->startLifetime = 0.5f;
        s.system->emission.rateOverTime = 60;
        s.system->Play();
        s.Run(0.3f);
        // About 18 particles, with ages spread from 0 to 0.3 s.
        int before = s.system->particleCount();
        ASSERT_GT(before, 10);
        s.system->Stop(clear);
        // Stop ends playing at once, even while particles live on. This differs from a cycle that
        // runs out by itself, where isPlaying stays true until the last particle is gone.
        EXPECT_FALSE(s.system->isPlaying());
        EXPECT_FALSE(s.system->isEmitting());
        EXPECT_EQ(s.system->particleCount(), clear ? 0 : before);
        // Lifetimes are 0.5 s: 0.35 s after the stop the first half has died, the rest lives.
        s.Run(0.35f);
        // The survivors' ages now run from about 0.35 to 0.65 s, so those emitted in roughly the
        // first half of the run are past their 0.5 s.
        if (!clear) {
            EXPECT_GT(s.system->particleCount(), 0);
            EXPECT_LT(s.system->particleCount(), before);  // old ones die, no new ones come
        }
        s.Run(0.5f);
        EXPECT_EQ(s.system->particleCount(), 0);
    }
}

TEST(Particles, PlayRestartsOnlyAnEmissionThatIsNotRunning) {
    ParticleScene s;
    s.system->loop = false;
    s.system->duration = 1;
    s.system->startLifetime = 5;
    s.system->emission.bursts = {{0, 10}};
    s.system->Play();
    s.engine.Step(kFrame);
    s.system->Play();  // still emitting: the burst does not come again
    s.engine.Step(kFrame);
    EXPECT_EQ(s.system->particleCount(), 10);
    // Without the clear argument the ten particles stay, so the restarted burst adds to them and
    // makes 20.
    s.system->Stop();
    s.system->Play();
    s.engine.Step(kFrame);
    EXPECT_EQ(s.system->particleCount(), 20);
    s.Run(1.1f);  // the cycle has ended while particles live: Play starts a new one
    EXPECT_TRUE(s.system->isPlaying());
    EXPECT_FALSE(s.system->isEmitting());
    s.system->Play();
    s.engine.Step(kFrame);
    EXPECT_EQ(s.system->particleCount(), 30);
}

TEST(Particles, StartDelayHoldsTheFirstEmission) {
    ParticleScene s;
    s.system->startDelay = 0.5f;
    s.system->emission.bursts = {{0, 5}};
    s.system->Play();
    s.Run(0.4f);
    EXPECT_EQ(s.system->particleCount(), 0);
    // A system waiting out its delay already counts as emitting. The burst's time 0 is measured
    // from the end of the delay, so it fires at 0.5 s.
    EXPECT_TRUE(s.system->isEmitting());
    s.Run(0.2f);
    EXPECT_EQ(s.system->particleCount(), 5);
}

TEST(Particles, PlayOnEnableStartsAtTheFirstFrameUnlessControlledBefore) {
    for (bool stopFirst : {false, true}) {
        // Built by hand because ParticleScene switches playOnEnable off, and here its default is
        // under test.
        Engine e({1080, 1920, 1});
        auto* ps = e.CreateObject("Drift")->AddComponent<ParticleSystem>();
        // The automatic start waits for the first step, so a Stop made before it cancels the
        // start.
        if (stopFirst) ps->Stop();
        e.Step(kFrame);
        EXPECT_EQ(ps->isPlaying(), !stopFirst);
    }
}

// A pooled ring burst: handed out (switched on, recoloured), given back (switched off), many times.
struct PooledRing : ParticleScene {
    // Switches playOnEnable back on after the base constructor turned it off, then deactivates the
    // object before any step has run, so the effect has never played when it is first taken.
    PooledRing() {
        system->playOnEnable = true;
        system->loop = false;
        system->startLifetime = 0.8f;
        // Exactly the size of the burst: a particle left from the last use would take a place from
        // the new burst and show up in the old colour.
        system->maxParticles = 24;
        system->emission.bursts = {{0, 24}};
        object->SetActive(false);
    }
    void TakeAndColour(Color c) {
        object->SetActive(true);
        // This still reaches the whole burst because switching on emits nothing itself; the
        // particles are made in the next step.
        system->startColor = c;  // set after switching on, as the effect's owner does
    }
};

TEST(Particles, APooledEffectTakenAgainReplaysCleanly) {
    PooledRing s;
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const Particle* storage = nullptr;
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        s.TakeAndColour(colours[use]);
        s.engine.Step(kFrame);
        ASSERT_EQ(s.system->particleCount(), 24);  // the whole burst again, nothing of the last use
        for (const Particle& p : s.system->particles()) {
            EXPECT_EQ(p.color, colours[use]);
            // The frame that emits the burst does not age it; a full frame would show here as
            // 0.0167.
            EXPECT_NEAR(p.age, 0, 1e-6);
        }
        // Storage is made once: no allocation while the effect runs or when it is reused.
        if (!storage) storage = s.system->particles().data();
        EXPECT_EQ(s.system->particles().data(), storage);
        // Given back half-way through (before its particles have died), once after the burst ended.
        s.Run(use == 2 ? 1.0f : 0.4f);
        EXPECT_EQ(s.system->isPlaying(), use != 2);
        s.object->SetActive(false);
        // Switching the object off removes the particles at once, without a step and without a
        // call to Clear.
        EXPECT_EQ(s.system->particleCount(), 0);
        EXPECT_FALSE(s.system->isPlaying());
    }
    // An owner that takes control after switching it on decides alone.
    s.object->SetActive(true);
    // The replay is pending until the next step, so a Stop in between cancels it.
    s.system->Stop();
    s.Run(0.1f);
    EXPECT_EQ(s.system->particleCount(), 0);
    // Calls that come while it is off do not stop the replay when it is switched on.
    s.object->SetActive(false);
    s.system->Stop();
    s.object->SetActive(true);
    s.engine.Step(kFrame);
    EXPECT_EQ(s.system->particleCount(), 24);
}

TEST(Particles, ColourAndSizeBlendOverLifetime) {
    ParticleScene s;
    s.system->startLifetime = 1;
    s.system->startSpeed = 0;
    s.system->startSize = 10;
    s.system->startColor = {1, 0.5f, 0.2f, 1};
    s.system->color = {0.5f, 1, 1, 1};  // the system's own tint multiplies every particle
    s.system->overLifetime.colorEnd = {1, 1, 1, 0};
    s.system->overLifetime.sizeStart = 1;
    s.system->overLifetime.sizeEnd = 3;
    s.system->Emit(1);
    // Two steps of 0.25 s bring the particle to the middle of its 1 s life, where the blend is
    // half-way.
    s.Run(0.5f, 0.25f);

    DrawList list = s.Draw(0.5f);
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawVertex* v = &list.vertices[list.commands[0].firstVertex];
    // Start colour times tint times blend: red is 1 × 0.5, green 0.5 × 1 and blue 0.2 × 1. Alpha
    // is 1 × 0.5 from the blend × 0.5 from the context, which gives 0.25.
    EXPECT_NEAR(v[0].color.r, 0.5f, 1e-5);
    EXPECT_NEAR(v[0].color.g, 0.5f, 1e-5);
    EXPECT_NEAR(v[0].color.b, 0.2f, 1e-5);
    EXPECT_NEAR(v[0].color.a, 0.25f, 1e-5);  // half faded, times the context's alpha
    // The size factor half-way between 1 and 3 is 2, so the start size of 10 becomes 20. Two
    // neighbouring sides are measured to cover both width and height.
    EXPECT_NEAR(Distance(v[0].position, v[1].position), 20.0f, 1e-3);
    EXPECT_NEAR(Distance(v[1].position, v[2].position), 20.0f, 1e-3);
}

TEST(Particles, GravityAndDampingMoveParticlesAlikeAtAnyFrameRate) {
    struct Case {
        const char* name;
        Vec2 gravity;
        float damping;
        // After 1 s, for a particle leaving the origin at 100 units/s along +x.
        Vec2 position, velocity;
    };
    // The factor e^(−kt) for k = 2 and t = 1, about 0.135. With damping alone the particle gets to
    // x = 43.2 and keeps a speed of 13.5.
    const float e2 = std::exp(-2.0f);
    const Case cases[] = {
        {"gravity: x = v0 t + ½ g t²", {0, -100}, 0, {100, -50}, {100, -100}},
        {"damping: x = v0 (1 − e^(−kt)) / k", {}, 2, {50 * (1 - e2), 0}, {100 * e2, 0}},
        // Drag against gravity: the fall tends to g / k = −50 units/s.
        {"both", {0, -100}, 2, {50 * (1 - e2), -50 + 25 * (1 - e2)}, {100 * e2, -50 * (1 - e2)}},
    };
    for (const Case& c : cases) {
        // The same second in 60 and in 20 steps. Adding up velocity and position step by step
        // would not pass: updating the velocity first at 0.05 s would drop the particle 52.5 units
        // instead of 50, far outside the 0.01 allowed.
        for (float frame : {kFrame, 0.05f}) {
            SCOPED_TRACE(std::string(c.name) + ", frames of " + std::to_string(frame) + " s");
            ParticleScene s;
            s.system->shape = {ParticleShapeType::Circle, 0, false, 0};  // from the origin along +x
            s.system->startLifetime = 5;
            s.system->startSpeed = 100;
            s.system->gravity = c.gravity;
            s.system->overLifetime.damping = c.damping;
            s.system->Emit(1);
            s.Run(1.0f, frame);
            ASSERT_EQ(s.system->particleCount(), 1);
            const Particle& p = s.system->particles()[0];
            EXPECT_NEAR(p.position.x, c.position.x, 1e-2);
            EXPECT_NEAR(p.position.y, c.position.y, 1e-2);
            EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-2);
            EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-2);
        }
    }
}

TEST(Particles, TimeScaleZeroFreezesEverythingUnlessOnUnscaledTime) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        ParticleScene s;
        s.system->useUnscaledTime = unscaled;
        s.system->startLifetime = 1;
        s.system->gravity = {0, -50};
        s.system->overLifetime.rotationSpeed = 90;
        s.system->emission.rateOverTime = 30;
        s.system->Play();
        s.Run(0.5f);
        // A copy, because later steps change the particles in the system's own storage.
        std::vector<Particle> before(s.system->particles().begin(), s.system->particles().end());
        ASSERT_FALSE(before.empty());
        s.engine.time().timeScale = 0;
        s.Run(unscaled ? 0.25f : 2.0f);
        ASSERT_GE(s.system->particleCount(), 1);
        const Particle& first = s.system->particles()[0];
        if (unscaled) {
            EXPECT_GT(s.system->particleCount(), static_cast<int>(before.size()));  // still emitting
            // Index 0 is the same particle as before: at most 0.75 s have passed, less than its 1
            // s life, so the oldest has not died.
            EXPECT_NEAR(first.age, before[0].age + 0.25f, 1e-4);
            continue;
        }
        ASSERT_EQ(s.system->particleCount(), static_cast<int>(before.size()));
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Compared exactly, since a frozen frame must not change even the last bit, nor the
            // order of the particles.
            EXPECT_EQ(s.system->particles()[i].position, before[i].position);
            EXPECT_EQ(s.system->particles()[i].age, before[i].age);
            EXPECT_EQ(s.system->particles()[i].rotation, before[i].rotation);
        }
        EXPECT_TRUE(s.system->isPlaying());
    }
}

TEST(Particles, EmissionShapesPlaceAndAimParticles) {
    struct Case {
        const char* name;
        ParticleShape shape;
        std::function<void(const Particle&)> check;
    };
    // Being constexpr, it can be read inside the checks below without a capture.
    constexpr float kSpeed = 50;
    // The third value places particles on the rim only, and the fourth, used by the disc below, is
    // the arc in degrees counted from +x.
    ParticleShape ring{ParticleShapeType::Circle, 40, true};
    ParticleShape disc{ParticleShapeType::Circle, 40, false, 90};
    ParticleShape cone{ParticleShapeType::Cone, 30};
    cone.angle = 20;
    ParticleShape edge{ParticleShapeType::Edge};
    edge.length = 200;
    ParticleShape point{ParticleShapeType::Point};
    std::vector<Case> cases = {
        {"ring", ring,
         [](const Particle& p) {
             EXPECT_NEAR(p.position.Length(), 40, 1e-3);
             // A zero cross product means the velocity is parallel to the offset from the centre;
             // the positive dot product below then rules out pointing inwards.
             EXPECT_NEAR(Cross(p.position, p.velocity), 0, 1e-2);  // outwards from the centre
             EXPECT_GT(Dot(p.position, p.velocity), 0);
         }},
        {"quarter disc", disc,
         [](const Particle& p) {
             EXPECT_LE(p.position.Length(), 40 + 1e-3);
             EXPECT_GE(p.velocity.x, -1e-3);
             EXPECT_GE(p.velocity.y, -1e-3);
         }},
        {"cone", cone,
         [](const Particle& p) {
             EXPECT_EQ(p.position.y, 0);
             EXPECT_LE(std::fabs(p.position.x), 30 + 1e-3);
             // The angle away from straight up: x comes first in atan2, so it is measured from +y.
             EXPECT_LE(std::atan2(std::fabs(p.velocity.x), p.velocity.y) * kRad2Deg, 20 + 1e-3);
             EXPECT_EQ(p.position.x > 0, p.velocity.x > 0);  // fans out to the side it starts on
         }},
        {"edge", edge,
         [](const Particle& p) {
             EXPECT_EQ(p.position.y, 0);
             EXPECT_LE(std::fabs(p.position.x), 100);
             EXPECT_NEAR(p.velocity.x, 0, 1e-4);
             EXPECT_NEAR(p.velocity.y, kSpeed, 1e-4);
         }},
        {"point", point,
         [](const Particle& p) {
             EXPECT_EQ(p.position, Vec2{});
             EXPECT_NEAR(p.velocity.Length(), kSpeed, 1e-3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleScene s;
        s.system->shape = c.shape;
        s.system->startSpeed = kSpeed;
        s.system->maxParticles = 50;
        // No step follows, so the checks see the positions and velocities given at birth, before
        // any motion.
        s.system->Emit(50);
        ASSERT_EQ(s.system->particleCount(), 50);
        for (const Particle& p : s.system->particles()) c.check(p);
    }
}

TEST(Particles, SimulationSpaceDecidesWhetherParticlesFollowTheObject) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        bool local = space == SimulationSpace::Local;
        SCOPED_TRACE(local ? "local" : "world");
        Engine e({1080, 1920, 1});
        GameObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* holder = e.CreateObject("Line", canvas);
        auto* ps = holder->AddComponent<ParticleSystem>();
        ps->playOnEnable = false;
        ps->simulationSpace = space;
        ps->startSpeed = 0;
        ps->startSize = 10;
        ps->shape.type = ParticleShapeType::Point;
        holder->transform().SetAnchoredPosition({200, 300});
        // Emitted while the holder stands at x = 200. A world particle keeps the place and size it
        // gets here, while a local one takes on the move to −100 and the doubled scale that
        // follow.
        ps->Emit(1);
        holder->transform().SetAnchoredPosition({-100, 300});
        holder->transform().SetLocalScale(2);
        e.Step(kFrame);

        DrawList list;
        ps->Populate(list, DrawContext{Affine2{}, 1});
        ASSERT_EQ(list.commands.size(), 1u);
        const DrawVertex* v = &list.vertices[0];
        // Worked out through the canvas rather than the holder, because the holder's position is
        // given in the canvas's space and the canvas may scale or shift it.
        Vec2 expected = canvas->transform().LocalToWorld().Apply({local ? -100.0f : 200.0f, 300});
        EXPECT_NEAR(QuadCentre(list, list.commands[0]).x, expected.x, 1e-2);
        EXPECT_NEAR(QuadCentre(list, list.commands[0]).y, expected.y, 1e-2);
        EXPECT_NEAR(Distance(v[0].position, v[1].position), local ? 20.0f : 10.0f, 1e-3);
    }
}

TEST(Particles, SameSeedGivesSameParticlesAndLeavesTheGameRandomAlone) {
    // Draws from the game's random source between frames when asked, to show it plays no part.
    auto run = [](std::uint64_t seed, bool drawGameRandom) {
        ParticleScene s;
        s.system->seed = seed;
        // Speed and lifetime are ranges, so the particles depend on drawn numbers and a different
        // seed shows in their positions.
        s.system->startSpeed = {20, 80};
        s.system->startLifetime = {1, 2};
        s.system->emission.rateOverTime = 40;
        s.system->Play();
        for (int i = 0; i < 30; ++i) {
            if (drawGameRandom) s.engine.random().NextU64();
            s.engine.Step(kFrame);
        }
        if (!drawGameRandom) {
            // The engine was seeded with 7, so its next number equals the first of a fresh
            // Random(7) only if the system has taken none. The other run has drawn numbers itself
            // and cannot be checked this way.
            EXPECT_EQ(s.engine.random().NextU64(), Random(7).NextU64());
        }
        std::vector<Vec2> positions;
        for (const Particle& p : s.system->particles()) positions.push_back(p.position);
        return positions;
    };
    std::vector<Vec2> a = run(42, false);
    ASSERT_GT(a.size(), 10u);
    EXPECT_EQ(a, run(42, true));
    EXPECT_NE(a, run(43, false));
}

TEST(Particles, PopulateDrawsOneTintedQuadPerLiveParticle) {
    ParticleScene s;
    // The shortest lives end well within the 0.6 s run, so dead particles have to be left out of
    // the drawing.
    s.system->startLifetime = {0.2f, 1.0f};
    s.system->startRotation = 30;
    s.system->startSize = 8;
    s.system->emission.rateOverTime = 50;
    s.system->Play();
    s.Run(0.6f);
    ASSERT_GT(s.system->particleCount(), 5);

    DrawList list = s.Draw();
    ASSERT_EQ(list.commands.size(), static_cast<std::size_t>(s.system->particleCount()));
    const Sprite* dot = ParticleSystem::DefaultSprite();
    ASSERT_NE(dot, nullptr);
    EXPECT_NE(dot->svg.find("radialGradient"), std::string::npos);
    // Commands are expected in the order of the particle array, which is why one index serves
    // both.
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        EXPECT_EQ(c.sprite, dot);
        EXPECT_EQ(c.vertexCount, 4u);
        EXPECT_EQ(c.indexCount, 6u);
        Vec2 centre = QuadCentre(list, c);
        EXPECT_NEAR(centre.x, s.system->particles()[i].position.x, 1e-3);
        EXPECT_NEAR(centre.y, s.system->particles()[i].position.y, 1e-3);
        // Vertex 0 to vertex 3 runs along the bottom edge, which lies along +x when unturned, so
        // its angle is the particle's rotation.
        Vec2 bottom = list.vertices[c.firstVertex + 3].position - list.vertices[c.firstVertex].position;
        EXPECT_NEAR(std::atan2(bottom.y, bottom.x) * kRad2Deg, 30, 1e-2);  // turned by its rotation
    }
    s.system->Clear();
    EXPECT_TRUE(s.Draw().commands.empty());
}

TEST(Particles, BadSettingsAreRepairedAndANegativeEmitIsReported) {
    ParticleScene s;
    s.system->duration = 0;
    s.system->maxParticles = -5;
    s.system->startLifetime = 0;
    s.system->emission.rateOverTime = -3;
    // A negative count with endless firings and no time between them: the run below must also come
    // to an end.
    s.system->emission.bursts = {{0, -4, 0, 0}};
    s.system->Play();
    s.Run(0.5f);
    EXPECT_EQ(s.system->particleCount(), 0);
    EXPECT_EQ(s.system->duration, 1);
    EXPECT_EQ(s.system->maxParticles, 0);

    std::vector<std::string> reported;
    // The handler writes to a local vector by reference, so the old one has to be put back before
    // the test returns.
    ProgrammingErrorHandler old =
        SetProgrammingErrorHandler([&](std::string_view m) { reported.emplace_back(m); });
    // The repair left a cap of 0. Raising it makes room, so the zero count at the end comes from
    // Emit refusing the number and not from the cap.
    s.system->maxParticles = 10;
    s.system->Emit(-1);
    SetProgrammingErrorHandler(old);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(s.system->particleCount(), 0);
}
