// 2D colliders, casts, trigger zones and small bodies (being written; the engine's hook is Step).
#pragma once

namespace numivo {

class Engine;

class PhysicsWorld2D {
public:
    explicit PhysicsWorld2D(Engine& engine);
    ~PhysicsWorld2D();
    // Engine hook: moves bodies by one frame of scaled time, then runs trigger callbacks.
    void Step(float deltaTime);

private:
    Engine& engine_;
};

}  // namespace numivo
