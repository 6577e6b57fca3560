// A camera and a root canvas at the reference resolution, as the game builds them, for the
// tests of the engine's user interface.
#pragma once

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace numivo::testing {

constexpr float kFrame = 1.0f / 60.0f;

struct UiScene {
    explicit UiScene(int w = 1080, int h = 1920) : engine({w, h, 1}) {
        GameObject* cam = engine.CreateObject("Main Camera");
        cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 0, -10});
        canvasObject = engine.CreateObject("Canvas");
        canvasObject->AddComponent<CanvasScaler>();
        canvas = canvasObject->AddComponent<Canvas>();
    }
    // An image of the given size centred at a layout position (origin at the canvas centre).
    Image* AddImage(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = engine.CreateObject(name, parent ? parent : canvasObject);
        go->transform().SetSizeDelta(size);
        go->transform().SetAnchoredPosition(at);
        return go->AddComponent<Image>();
    }
    // Screen pixels (origin bottom-left) of a layout point on the canvas.
    Vec2 ScreenOf(Vec2 layout) const {
        float s = static_cast<float>(engine.screenWidth()) / 1080.0f;
        return {engine.screenWidth() * 0.5f + layout.x * s, engine.screenHeight() * 0.5f + layout.y * s};
    }
    void Tap(Vec2 screen) {
        engine.input().QueuePointerDown(screen);
        engine.input().QueuePointerUp(screen);
        engine.Step(kFrame);
        engine.Step(kFrame);
    }
    Engine engine;
    GameObject* canvasObject;
    Canvas* canvas;
};

}  // namespace numivo::testing
