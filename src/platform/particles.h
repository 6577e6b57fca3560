// Particle effects drawn by the UI: bursts (the ring of sparks on a merge), continuous emitters
// (the sparkle along the danger line) and slow background drift. A ParticleSystem is a Graphic, so
// it is drawn in the hierarchy's drawing order like an image: it simulates in Update() (on scaled
// time unless told otherwise) and draws each live particle as one tinted, rotated quad.
//
// Pooled effects are switched off and on again for every use: switching one off drops its
// particles and its cycle, and switching it on with playOnEnable set plays it afresh.
//
// Units are the system's own space: under a canvas, layout units (positions, sizes, speeds per
// second, gravity per second squared). Angles are degrees, counter-clockwise.
//
// Storage is fixed: room for maxParticles is made when the system starts, so a playing system
// allocates nothing per frame. Its randomness comes from a source of its own, seeded from `seed`,
// so effects never disturb the random numbers that drive the game's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/os.h"
#include "platform/ui.h"

namespace numivo {

struct Sprite;

// A value picked uniformly between min and max each time it is used (min == max: a constant).
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float value) : min(value), max(value) {}  // a constant converts implicitly
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Pick(Random& random) const { return min == max ? min : random.Range(min, max); }
};

// Where particles are kept once emitted.
enum class SimulationSpace : std::uint8_t {
    // In the system's own space: they move, turn and scale with the object.
    Local,
    // In the space of the root canvas the system lives under (the world when there is none): they
    // stay where they were emitted while the object moves. The root canvas rather than the world,
    // so that particles stay on their place of the layout when the screen size changes.
    World,
};

// Emits `count` particles once the cycle reaches `time` seconds (a time at the very end of the
// cycle fires as the cycle ends), then again every `interval` seconds, `cycles` times in all (0:
// for as long as the cycle lasts). Repeats that would fall at or after the cycle's end are dropped.
struct ParticleBurst {
    float time = 0;
    int count = 10;
    int cycles = 1;
    float interval = 0.1f;
};

struct ParticleEmission {
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType : std::uint8_t {
    Point,   // from the origin, in every direction
    Circle,  // from a disc or its rim, outwards from the centre
    Cone,    // from a base across x of half-width radius, upwards, fanning out by angle at the sides
    Edge,    // from a segment along x centred on the origin, upwards
};

struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Circle;
    float radius = 10;             // Circle, Cone
    bool emitFromEdge = false;     // Circle: from the rim instead of the whole disc
    float arc = 360;               // Circle: the part of the circle used, from +x counter-clockwise
    float angle = 25;              // Cone: tilt of the outermost directions from straight up
    float length = 100;            // Edge
    bool randomDirection = false;  // every particle flies in a random direction instead
};

// What happens to a particle as it ages; start and end values are blended over its life.
struct ParticleOverLifetime {
    Color colorStart = Color::White();  // multiplies the start colour (alpha too: fade out)
    Color colorEnd = Color::White();
    float sizeStart = 1;  // multiplies the start size
    float sizeEnd = 1;
    // Drag: without gravity the velocity shrinks by e^(−damping·t); with gravity it tends to
    // gravity / damping (the speed at which drag and gravity balance).
    float damping = 0;
    MinMax rotationSpeed{0};  // degrees per second, picked per particle
};

struct Particle {
    Vec2 position;  // in the simulation space
    Vec2 velocity;  // units per second
    float age = 0;
    float lifetime = 1;
    float size = 1;      // the start size, before the over-lifetime multiplier
    float rotation = 0;  // degrees
    float rotationSpeed = 0;
    Color color;  // the start colour, before the over-lifetime multiplier
};

class ParticleSystem : public Graphic {
  public:
    ParticleSystem() { raycastTarget = false; }

    // ---- main settings
    float duration = 1;  // seconds of one emission cycle
    bool loop = true;    // start the next cycle when one ends
    // Play from the start each time the system is switched on, at its next frame (unless Play,
    // Stop or Emit came first), so that a pooled effect taken again replays.
    bool playOnEnable = true;
    bool useUnscaledTime = false;  // go on while the game's time stands still
    float startDelay = 0;          // seconds between Play and the first emission
    MinMax startLifetime{1};
    MinMax startSpeed{100};
    MinMax startSize{16};  // the quad's width and height
    MinMax startRotation{0};
    Color startColor = Color::White();
    std::optional<Color> startColor2;  // when set, each particle gets a random blend of the two
    Vec2 gravity{};                    // acceleration
    int maxParticles = 100;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    // The random source's seed; 0 derives one from the component, so systems differ but runs repeat.
    std::uint64_t seed = 0;

    ParticleEmission emission;
    ParticleShape shape;
    ParticleOverLifetime overLifetime;

    // The picture of each particle; nullptr draws a soft round dot.
    const Sprite* sprite = nullptr;

    // ---- control
    // Starts a new emission cycle (after startDelay) unless one is running; live particles stay.
    void Play();
    // Stops emitting; the live particles live out their lives unless clear is set.
    void Stop(bool clear = false);
    // Removes every live particle.
    void Clear();
    // Emits n particles at once, whether playing or not.
    void Emit(int n);
    // From Play until Stop, or for a system that does not loop, until its cycle has ended and its
    // last particle has died.
    bool isPlaying() const { return playing_; }
    // Whether the current cycle still emits (also while waiting for startDelay).
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // The live particles, oldest first, in the simulation space.
    std::span<const Particle> particles() const { return particles_; }
    // The particle's colour and size now, over-lifetime multipliers applied.
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;

    // The soft round dot used when no sprite is set (made once in the sprite library).
    static const Sprite* DefaultSprite();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Populate(DrawList& list, const DrawContext& context) const override;

  private:
    void CheckSettings();
    void EnsureSeeded();
    void EnsureCapacity();
    // The map from the system's own space to the simulation space.
    Affine2 LocalToSimulation() const;
    // The simulation space's map to the world.
    Affine2 SimulationToWorld() const;
    void EmitSpan(double from, double to, const Affine2& toSim);
    void EmitParticles(int n, const Affine2& toSim);
    void Simulate(float dt, const Affine2& toSim);

    std::vector<Particle> particles_;
    std::vector<int> burstFired_;  // how many times each burst has fired in this cycle
    Random random_{1};
    std::uint64_t appliedSeed_ = 0;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool playPending_ = false;  // switched on: playOnEnable applies at the next frame
    bool controlled_ = false;   // Play, Stop or Emit since switched on: playOnEnable no longer applies
    // Kept in double: a float summing 1/60 s frames drifts enough to move a burst by a frame.
    double delayLeft_ = 0;
    double cycleTime_ = 0;
    float rateCarry_ = 0;    // the fraction of a particle owed by the rate so far
    float largestSize_ = 0;  // of all particles emitted, for a steady rasterisation size
};

}  // namespace numivo
