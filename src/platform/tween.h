// Tweens and sequences on scaled time (being written; the engine's hook is Update).
#pragma once

namespace numivo {

class Engine;

class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    // Engine hook: advances every running tween and sequence by one frame.
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    Engine& engine_;
};

}  // namespace numivo
