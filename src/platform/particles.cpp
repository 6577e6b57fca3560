#include "platform/particles.h"

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sprite.h"

namespace numivo {

namespace {

// A huge frame on a very short looping cycle must not spin: later cycles of that frame are dropped.
constexpr int kMaxCyclesPerFrame = 256;
// Repeating bursts closer together than this would be one burst in practice.
constexpr float kMinBurstInterval = 0.01f;

constexpr const char* kDotName = "particle_dot";
constexpr const char* kDotSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<defs><radialGradient id=\"dot\" cx=\"32\" cy=\"32\" r=\"32\" gradientUnits=\"userSpaceOnUse\">"
    "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"1\"/>"
    "<stop offset=\"0.35\" stop-color=\"#ffffff\" stop-opacity=\"0.85\"/>"
    "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>"
    "</radialGradient></defs>"
    "<circle cx=\"32\" cy=\"32\" r=\"32\" fill=\"url(#dot)\"/></svg>";

Vec2 UnitAt(float degrees) {
    float r = degrees * kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}

// The topmost canvas above the object, whose space World particles live in.
const RectTransform* RootCanvasAbove(const GameObject* go) {
    const RectTransform* found = nullptr;
    for (const GameObject* p = go->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) found = &p->transform();
    return found;
}

}  // namespace

const Sprite* ParticleSystem::DefaultSprite() {
    SpriteLibrary& library = SpriteLibrary::Instance();
    if (!library.Has(kDotName)) return library.Add(kDotName, kDotSvg);
    return library.Get(kDotName);
}

// ---- control ----------------------------------------------------------------------------------

void ParticleSystem::OnEnable() {
    // Deferred to the next frame, so whoever switched the object on (a pool handing out an
    // effect, a builder adding the component) can still set it up or take control of it first.
    playPending_ = true;
    controlled_ = false;
}

void ParticleSystem::OnDisable() {
    // A switched-off effect is either back in its pool or hidden with its screen: it keeps nothing
    // of this use, so that switching it on again starts clean.
    playPending_ = false;
    playing_ = false;
    emitting_ = false;
    particles_.clear();
}

void ParticleSystem::Play() {
    controlled_ = true;
    playing_ = true;
    if (emitting_) return;  // a running cycle goes on, so calling Play every frame is harmless
    CheckSettings();
    EnsureSeeded();
    EnsureCapacity();
    emitting_ = true;
    delayLeft_ = startDelay;
    cycleTime_ = 0;
    rateCarry_ = 0;
    burstFired_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Stop(bool clear) {
    controlled_ = true;
    playing_ = false;
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
    if (!emitting_) playing_ = false;
}

void ParticleSystem::Emit(int n) {
    controlled_ = true;
    if (n < 0) {
        ReportProgrammingError("ParticleSystem::Emit: a negative count (" + std::to_string(n) + ")");
        return;
    }
    CheckSettings();
    EmitParticles(n, LocalToSimulation());
}

// ---- settings ---------------------------------------------------------------------------------

void ParticleSystem::CheckSettings() {
    auto warn = [this](const std::string& what) {
        LogWarning("particle system \"" + gameObject()->Path() + "\": " + what);
    };
    if (!(duration > 0)) {
        warn("duration must be above 0; using 1 s");
        duration = 1;
    }
    if (maxParticles < 0) {
        warn("maxParticles is negative; using 0");
        maxParticles = 0;
    }
    if (!(startDelay >= 0)) {
        warn("startDelay is negative; using 0");
        startDelay = 0;
    }
    if (!(startLifetime.min > 0) || !(startLifetime.max > 0)) {
        warn("startLifetime must be above 0; using 1 s");
        startLifetime = MinMax{1};
    }
    if (!(emission.rateOverTime >= 0)) {
        warn("rateOverTime is negative; using 0");
        emission.rateOverTime = 0;
    }
    for (ParticleBurst& b : emission.bursts) {
        if (b.count < 0) {
            warn("a burst has a negative count; using 0");
            b.count = 0;
        }
        if (b.cycles < 0) {
            warn("a burst has a negative number of cycles; using 1");
            b.cycles = 1;
        }
        if (!(b.time >= 0)) {
            warn("a burst has a negative time; using 0");
            b.time = 0;
        } else if (b.time > duration) {
            warn("a burst lies after the end of the cycle; it fires as the cycle ends");
            b.time = duration;
        }
        if (b.cycles != 1 && !(b.interval >= kMinBurstInterval)) {
            warn("a repeating burst needs an interval of at least 0.01 s; using 0.01 s");
            b.interval = kMinBurstInterval;
        }
    }
}

void ParticleSystem::EnsureSeeded() {
    std::uint64_t want = seed;
    if (want == 0) {
        // Derived from the component's id, which is the same on every run of the same scene.
        want = ((static_cast<std::uint64_t>(id().index) << 32) | id().generation) * 0x9E3779B97F4A7C15ull;
        if (want == 0) want = 1;
    }
    if (seeded_ && want == appliedSeed_) return;
    random_.Seed(want);
    appliedSeed_ = want;
    seeded_ = true;
}

void ParticleSystem::EnsureCapacity() {
    if (particles_.capacity() < static_cast<std::size_t>(maxParticles))
        particles_.reserve(static_cast<std::size_t>(maxParticles));
}

// ---- spaces -----------------------------------------------------------------------------------

Affine2 ParticleSystem::LocalToSimulation() const {
    if (simulationSpace == SimulationSpace::Local) return {};
    const RectTransform* canvas = RootCanvasAbove(gameObject());
    if (!canvas) return transform().LocalToWorld();
    return canvas->WorldToLocal() * transform().LocalToWorld();
}

Affine2 ParticleSystem::SimulationToWorld() const {
    if (simulationSpace == SimulationSpace::Local) return transform().LocalToWorld();
    const RectTransform* canvas = RootCanvasAbove(gameObject());
    return canvas ? canvas->LocalToWorld() : Affine2{};
}

// ---- simulation -------------------------------------------------------------------------------

void ParticleSystem::Update() {
    if (playPending_) {
        playPending_ = false;
        if (playOnEnable && !controlled_) Play();
    }
    if (!playing_ && !emitting_ && particles_.empty()) return;
    const TimeState& time = engine().time();
    float dt = useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
    if (!(dt > 0)) return;  // time scale 0 freezes the effect as it is
    CheckSettings();
    Affine2 toSim = LocalToSimulation();
    Simulate(dt, toSim);

    if (emitting_) {
        double t = dt;
        if (delayLeft_ > 0) {
            double wait = std::min(t, delayLeft_);
            delayLeft_ -= wait;
            t -= wait;
        }
        for (int guard = 0; t > 0 && emitting_ && guard < kMaxCyclesPerFrame; ++guard) {
            // A duration shortened while the cycle runs ends the cycle now.
            double remaining = std::max(0.0, static_cast<double>(duration) - cycleTime_);
            bool ends = t >= remaining;
            double to = ends ? static_cast<double>(duration) : cycleTime_ + t;
            EmitSpan(cycleTime_, to, toSim);
            t -= ends ? remaining : t;
            cycleTime_ = to;
            if (!ends) continue;
            if (loop) {
                cycleTime_ = 0;
                std::fill(burstFired_.begin(), burstFired_.end(), 0);
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Simulate(float dt, const Affine2& toSim) {
    // Exact motion under constant gravity and drag over the frame, so that an effect looks the
    // same whatever the frame rate: with damping k the velocity relaxes towards g/k,
    //   v' = g/k + (v − g/k)·e^(−k·dt),   Δx = (g/k)·dt + (v − g/k)·(1 − e^(−k·dt))/k;
    // without damping, v' = v + g·dt and Δx = v·dt + ½·g·dt².
    Vec2 g = toSim.ApplyVector(gravity);
    float k = overLifetime.damping > 0 ? overLifetime.damping : 0.0f;
    float keep = 1, span = dt;  // e^(−k·dt) and (1 − e^(−k·dt))/k (dt when k is 0)
    if (k > 0) {
        keep = std::exp(-k * dt);
        span = -std::expm1(-k * dt) / k;  // accurate also for a small k·dt
    }
    // Compacts in place, so the survivors keep their emission order (and drawing order).
    std::size_t alive = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        if (k > 0) {
            Vec2 terminal = g / k;
            Vec2 excess = p.velocity - terminal;
            p.position += terminal * dt + excess * span;
            p.velocity = terminal + excess * keep;
        } else {
            p.position += p.velocity * dt + g * (0.5f * dt * dt);
            p.velocity += g * dt;
        }
        p.rotation += p.rotationSpeed * dt;
        particles_[alive++] = p;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(alive), particles_.end());
}

void ParticleSystem::EmitSpan(double from, double to, const Affine2& toSim) {
    rateCarry_ += emission.rateOverTime * static_cast<float>(to - from);
    float whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    EmitParticles(whole > static_cast<float>(maxParticles) ? maxParticles : static_cast<int>(whole), toSim);

    if (burstFired_.size() != emission.bursts.size()) burstFired_.resize(emission.bursts.size(), 0);
    for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        int& fired = burstFired_[i];
        while (b.cycles == 0 || fired < b.cycles) {
            double at = static_cast<double>(b.time) + fired * static_cast<double>(b.interval);
            // Due once the cycle has reached it. The first firing may sit on the cycle's very end;
            // repeats belong before it, as the next cycle starts its bursts over.
            if (at > to || (fired > 0 && at >= static_cast<double>(duration))) break;
            EmitParticles(b.count, toSim);
            ++fired;
        }
    }
}

void ParticleSystem::EmitParticles(int n, const Affine2& toSim) {
    if (n <= 0) return;
    EnsureSeeded();
    EnsureCapacity();
    float spaceScale = std::sqrt(std::fabs(toSim.Determinant()));
    float spaceRotation = toSim.RotationDegrees();
    for (int i = 0; i < n && particles_.size() < static_cast<std::size_t>(maxParticles); ++i) {
        Vec2 pos, dir;
        switch (shape.type) {
            case ParticleShapeType::Point:
                dir = UnitAt(random_.Range(0.0f, 360.0f));
                break;
            case ParticleShapeType::Circle: {
                dir = UnitAt(random_.Range(0.0f, shape.arc));
                // The square root spreads points evenly over the disc instead of crowding the centre.
                float r = shape.emitFromEdge ? shape.radius : shape.radius * std::sqrt(random_.value());
                pos = dir * r;
                break;
            }
            case ParticleShapeType::Cone: {
                float u = random_.Range(-1.0f, 1.0f);
                pos = {u * shape.radius, 0};
                float tilt = u * shape.angle * kDeg2Rad;  // tilts right on the right side
                dir = {std::sin(tilt), std::cos(tilt)};
                break;
            }
            case ParticleShapeType::Edge:
                pos = {random_.Range(-0.5f, 0.5f) * shape.length, 0};
                dir = {0, 1};
                break;
        }
        if (shape.randomDirection) dir = UnitAt(random_.Range(0.0f, 360.0f));

        Particle p;
        p.position = toSim.Apply(pos);
        p.velocity = toSim.ApplyVector(dir * startSpeed.Pick(random_));
        p.lifetime = startLifetime.Pick(random_);
        p.size = startSize.Pick(random_) * spaceScale;
        p.rotation = startRotation.Pick(random_) + spaceRotation;
        p.rotationSpeed = overLifetime.rotationSpeed.Pick(random_);
        p.color = startColor2 ? Lerp(startColor, *startColor2, random_.value()) : startColor;
        largestSize_ = std::max(largestSize_, std::fabs(p.size));
        particles_.push_back(p);
    }
}

// ---- drawing ----------------------------------------------------------------------------------

Color ParticleSystem::CurrentColor(const Particle& p) const {
    float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
    return p.color * Lerp(overLifetime.colorStart, overLifetime.colorEnd, t);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
    return p.size * Lerp(overLifetime.sizeStart, overLifetime.sizeEnd, t);
}

void ParticleSystem::Populate(DrawList& list, const DrawContext& context) const {
    Color tint = color;
    tint.a *= context.alpha;
    if (particles_.empty() || !(tint.a > 0)) return;
    const Sprite* picture = sprite ? sprite : DefaultSprite();
    Affine2 toScreen = context.worldToScreen * SimulationToWorld();

    // One rasterisation size for the whole system, large enough for its biggest particle and
    // rounded up to a power of two, so the renderer's cache is not refilled as particles grow.
    float rasterScale = 1;
    if (picture && picture->size.y > 0) {
        float grow = std::max(std::fabs(overLifetime.sizeStart), std::fabs(overLifetime.sizeEnd));
        float wanted = toScreen.ApplyVector({0, 1}).Length() * largestSize_ * grow / picture->size.y;
        if (wanted > 0 && std::isfinite(wanted)) rasterScale = std::exp2(std::ceil(std::log2(wanted)));
    }

    for (const Particle& p : particles_) {
        float half = CurrentSize(p) * 0.5f;
        Vec2 ax = UnitAt(p.rotation) * half;
        Vec2 ay{-ax.y, ax.x};
        Vec2 corners[4] = {toScreen.Apply(p.position - ax - ay), toScreen.Apply(p.position - ax + ay),
                           toScreen.Apply(p.position + ax + ay), toScreen.Apply(p.position + ax - ay)};
        list.AddQuad(picture, rasterScale, corners, {0, 0, 1, 1}, CurrentColor(p) * tint);
    }
}

}  // namespace numivo
