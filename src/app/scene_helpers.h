// Small builders the scene assembly uses everywhere: a placed object, a picture, a text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace numivo::scene {

// An object under parent with its size and anchored position (layout units).
inline GameObject* Make(Engine& engine, const std::string& name, GameObject* parent, Vec2 size = {}, Vec2 at = {}) {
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

}  // namespace numivo::scene
