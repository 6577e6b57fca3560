// Small builders the scene assembly uses everywhere: a placed object, a picture, a text.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/ui.h"

namespace numivo::scene {

// An object under parent with its size and anchored position (layout units).
inline GameObject* Make(Engine& engine, const std::string& name, GameObject* parent, Vec2 size = {},
                        Vec2 at = {}) {
    GameObject* go = engine.CreateObject(name, parent);
    go->transform().SetSizeDelta(size);
    go->transform().SetAnchoredPosition(at);
    return go;
}

// A picture that does not take the pointer.
inline Image* MakeImage(Engine& engine, const std::string& name, GameObject* parent, std::string_view sprite,
                        Vec2 size, Vec2 at = {}) {
    auto* image = Make(engine, name, parent, size, at)->AddComponent<Image>();
    image->SetSprite(sprite);
    image->raycastTarget = false;
    return image;
}

// SVG text of a picture of w x h layout units around the given shapes.
inline std::string Svg(int w, int h, const std::string& body) {
    char head[160];
    std::snprintf(head, sizeof head,
                  "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d'>", w, h,
                  w, h);
    return head + body + "</svg>";
}

inline TextLabel* MakeText(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                           float fontSize, const std::string& text = {}, Color color = Color::White()) {
    auto* t = Make(engine, name, parent, size, at)->AddComponent<TextLabel>();
    t->fontSize = fontSize;
    t->text = text;
    t->color = color;
    return t;
}

// A thin dark outline that keeps a text legible over bright art.
inline TextLabel* Outlined(TextLabel* t, float width = 3) {
    t->outlineColor = Color::Hex(0x10122e, 0.8f);
    t->outlineWidth = width;
    return t;
}

// A button named after the operation it runs at the click, with its plate and the plate's
// pressed look.
inline Button* MakeButton(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                          std::string_view sprite, std::string_view pressedSprite, bool sliced,
                          std::function<void()> operation) {
    GameObject* go = Make(engine, name, parent, size, at);
    auto* image = go->AddComponent<Image>();
    image->SetSprite(sprite);
    if (sliced) image->type = ImageType::Sliced;
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = image;
    button->normalSprite = image->sprite;
    button->pressedSprite = SpriteLibrary::Instance().Get(pressedSprite);
    button->AddListener(std::move(operation));
    return button;
}

// An operation of a screen's one instance, looked up at the click, so a button never holds on
// to a component that may be gone.
template <class Screen>
std::function<void()> Call(void (Screen::*operation)()) {
    return [operation] {
        if (Screen::Instance) (Screen::Instance->*operation)();
    };
}

// The component of an object the assembly binds to another; a missing one is a wiring mistake,
// reported as a programming error here rather than found as a silent no-op in play.
template <class T>
T* ComponentOf(GameObject* go) {
    T* component = go ? go->GetComponent<T>() : nullptr;
    if (!component)
        ReportProgrammingError(std::string("the scene lacks the component bound from '") +
                               (go ? go->name() : std::string("(no object)")) + "'");
    return component;
}

// A sliced-plate button that runs an operation of a screen's one instance.
template <class Screen>
Button* MakeScreenButton(Engine& engine, GameObject* parent, const std::string& name, Vec2 size, Vec2 at,
                         std::string_view sprite, std::string_view pressed, void (Screen::*handler)()) {
    return MakeButton(engine, name, parent, size, at, sprite, pressed, true, Call(handler));
}

}  // namespace numivo::scene
