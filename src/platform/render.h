// Drawing (being written; the engine's hook is RenderFrame).
#pragma once

namespace numivo {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Engine hook: draws the scene of the engine in drawing order.
    virtual void RenderFrame(Engine& engine) = 0;
};

}  // namespace numivo
