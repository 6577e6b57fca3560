// How the UI graphics turn into draw commands.
#include <algorithm>
#include <cmath>

#include "platform/draw_list.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/transform_util.h"
#include "platform/ui.h"

namespace numivo {

namespace {

// A parallelogram on screen: origin + ax * s + ay * t for s, t in 0..1 (the sprite's own uv
// square, y up).
struct Frame {
    Vec2 origin, ax, ay;
    Vec2 At(float s, float t) const { return origin + ax * s + ay * t; }
    Vec2 At(Vec2 st) const { return At(st.x, st.y); }
    // The part [s0, s1] x [t0, t1] of this frame as a frame of its own.
    Frame Part(float s0, float t0, float s1, float t1) const { return {At(s0, t0), ax * (s1 - s0), ay * (t1 - t0)}; }
};

Frame FrameOf(const Vec2 corners[4]) { return {corners[0], corners[3] - corners[0], corners[1] - corners[0]}; }

// The part [s0, s1] x [t0, t1] of the frame, showing the same part of the sprite.
void AddPart(DrawList& list, const Sprite* sprite, float scale, const Frame& f, float s0, float t0, float s1,
             float t1, Color c) {
    Vec2 corners[4] = {f.At(s0, t0), f.At(s0, t1), f.At(s1, t1), f.At(s1, t0)};
    list.AddQuad(sprite, scale, corners, {s0, t0, s1 - s0, t1 - t0}, c);
}

// Out-of-range fill origins fall back to the first one, with one message for the game.
int CheckedOrigin(int origin, int count) {
    if (origin >= 0 && origin < count) return origin;
    static bool reported = false;
    if (!reported) LogWarning("image fill origin " + std::to_string(origin) + " is out of range: using 0");
    reported = true;
    return 0;
}

// The point where the ray from the centre of the uv square at `degrees` leaves the square.
Vec2 SquareEdgePoint(float degrees) {
    float r = degrees * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2{0.5f, 0.5f} + d * (0.5f / m);
}

// A pie slice of the uv square as a fan around its centre. Angles are taken in the uv square, so
// a quarter of the fill is always one quadrant of the picture, whatever the image's shape.
void AddRadial(DrawList& list, const Sprite* sprite, float scale, const Frame& f, int origin, bool clockwise,
               float amount, Color c) {
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    float start = kStart[origin], dir = clockwise ? -1.0f : 1.0f, sweep = amount * 360.0f;
    std::size_t cmd = list.BeginMesh(sprite, scale);
    auto add = [&](Vec2 st) { list.vertices.push_back({f.At(st), st, c}); };
    add({0.5f, 0.5f});
    add(SquareEdgePoint(start));
    // The square's corners lie 45 degrees past each of the four origins.
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
        if (corner < sweep) add(SquareEdgePoint(start + dir * corner));
    add(SquareEdgePoint(start + dir * sweep));
    auto count = static_cast<std::uint32_t>(list.vertices.size() - list.commands[cmd].firstVertex);
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        list.indices.push_back(0);
        list.indices.push_back(i);
        list.indices.push_back(i + 1);
    }
    list.EndMesh(cmd);
}

// Nine quads: the corners keep their size in the element's units, the edges stretch one way and
// the middle both. A rectangle smaller than its borders shrinks them in proportion.
void AddSliced(DrawList& list, const Sprite& sprite, float scale, const Frame& f, Vec2 size, Color c) {
    auto edges = [](float lo, float hi, float length, float natural, float out[4], float uv[4]) {
        lo = std::max(0.0f, lo);
        hi = std::max(0.0f, hi);
        float k = lo + hi > length && lo + hi > 0 ? length / (lo + hi) : 1.0f;
        float len = length > 0 ? length : 1.0f;
        out[0] = 0;
        out[1] = lo * k / len;
        out[2] = 1 - hi * k / len;
        out[3] = 1;
        // Borders wider than the picture itself are cut to it.
        float ku = lo + hi > natural ? natural / (lo + hi) : 1.0f;
        uv[0] = 0;
        uv[1] = lo * ku / natural;
        uv[2] = 1 - hi * ku / natural;
        uv[3] = 1;
    };
    float xs[4], us[4], ys[4], vs[4];
    edges(sprite.border.x, sprite.border.z, size.x, sprite.size.x, xs, us);
    edges(sprite.border.y, sprite.border.w, size.y, sprite.size.y, ys, vs);
    std::size_t cmd = list.BeginMesh(&sprite, scale);
    auto first = static_cast<std::uint32_t>(list.vertices.size());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) list.vertices.push_back({f.At(xs[i], ys[j]), {us[i], vs[j]}, c});
    first -= list.commands[cmd].firstVertex;
    for (std::uint32_t j = 0; j < 3; ++j) {
        if (ys[j + 1] <= ys[j]) continue;
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i]) continue;
            std::uint32_t a = first + j * 4 + i, b = a + 4, d = a + 1, e = b + 1;
            for (std::uint32_t k : {a, b, e, a, e, d}) list.indices.push_back(k);
        }
    }
    list.EndMesh(cmd);
}

}  // namespace

void Image::Populate(DrawList& list, const DrawContext& context) const {
    Color c = color;
    c.a *= context.alpha;
    if (!(c.a > 0)) return;
    Vec2 corners[4];
    ScreenCorners(context.worldToScreen, corners);
    Frame f = FrameOf(corners);
    bool hasSize = sprite && sprite->size.x > 0 && sprite->size.y > 0;

    if (type == ImageType::Sliced && hasSize && (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 ||
                                                 sprite->border.w > 0)) {
        float unit = ScreenPixelsPerLayoutUnit(transform(), context.worldToScreen);
        Rect r = transform().rect();
        AddSliced(list, *sprite, unit, f, {r.w, r.h}, c);
        return;
    }

    if (preserveAspect && hasSize && type != ImageType::Sliced) {
        float w = f.ax.Length(), h = f.ay.Length();
        float aspect = sprite->size.x / sprite->size.y;
        if (w > 0 && h > 0) {
            if (w / h > aspect) {
                float part = h * aspect / w;
                f = f.Part((1 - part) * 0.5f, 0, (1 + part) * 0.5f, 1);
            } else {
                float part = w / aspect / h;
                f = f.Part(0, (1 - part) * 0.5f, 1, (1 + part) * 0.5f);
            }
        }
    }
    // Fine enough for the longer way the picture is stretched.
    float scale = hasSize ? std::max(f.ax.Length() / sprite->size.x, f.ay.Length() / sprite->size.y) : 1.0f;

    if (type != ImageType::Filled) {
        AddPart(list, sprite, scale, f, 0, 0, 1, 1, c);
        return;
    }
    float amount = fillAmount >= 1 ? 1.0f : fillAmount;
    if (!(amount > 0)) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (CheckedOrigin(fillOrigin, 2) == 0)
                AddPart(list, sprite, scale, f, 0, 0, amount, 1, c);
            else
                AddPart(list, sprite, scale, f, 1 - amount, 0, 1, 1, c);
            break;
        case FillMethod::Vertical:
            if (CheckedOrigin(fillOrigin, 2) == 0)
                AddPart(list, sprite, scale, f, 0, 0, 1, amount, c);
            else
                AddPart(list, sprite, scale, f, 0, 1 - amount, 1, 1, c);
            break;
        case FillMethod::Radial360:
            if (amount >= 1)
                AddPart(list, sprite, scale, f, 0, 0, 1, 1, c);
            else
                AddRadial(list, sprite, scale, f, CheckedOrigin(fillOrigin, 4), fillClockwise, amount, c);
            break;
    }
}

void TextLabel::Populate(DrawList& list, const DrawContext& context) const {
    Color c = color;
    c.a *= context.alpha;
    if (!(c.a > 0)) return;
    Vec2 corners[4];
    ScreenCorners(context.worldToScreen, corners);
    Color outline = outlineColor;
    outline.a *= context.alpha;
    float pixelsPerUnit = ScreenPixelsPerLayoutUnit(transform(), context.worldToScreen);
    list.AddText(&text, corners, fontSize * pixelsPerUnit, c, alignment, style, wrap, outline,
                 outlineWidth * pixelsPerUnit);
}

}  // namespace numivo
