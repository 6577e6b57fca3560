// What a frame draws, independent of the back end: textured or plain triangle meshes and text
// runs, in drawing order, in screen pixels (origin bottom-left, y up). Graphics fill it; the
// renderer turns it into pixels. Buffers are kept between frames so a steady frame allocates
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace numivo {

struct Sprite;

struct DrawVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;        // 0..1 across the sprite (ignored without a sprite)
    Color color;
};

enum class TextAlign : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

enum class FontStyle : std::uint8_t { Regular, Bold };

struct DrawCommand {
    enum class Kind : std::uint8_t { Mesh, Text };
    Kind kind = Kind::Mesh;
    // Mesh: vertices [firstVertex, firstVertex + vertexCount) and indices
    // [firstIndex, firstIndex + indexCount) of the list's buffers, textured by sprite (or plain
    // when null), rasterised at rasterScale screen pixels per natural sprite unit.
    const Sprite* sprite = nullptr;
    float rasterScale = 1;
    std::uint32_t firstVertex = 0, vertexCount = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    // Text: the string (owned by its label, alive until the frame is drawn), laid out in the box
    // whose corners are vertices [firstVertex, firstVertex + 4) (bottom-left, top-left,
    // top-right, bottom-right), at fontPixels, coloured by the first vertex's colour.
    const std::string* text = nullptr;
    float fontPixels = 0;
    TextAlign align = TextAlign::MiddleCenter;
    FontStyle style = FontStyle::Regular;
    bool wrap = false;
    Color outlineColor = Color::Clear();  // drawn around the glyphs when its alpha is above 0
    float outlinePixels = 0;
    // The text's picture, made at fontPixels, is drawn this much larger (an entrance's growth:
    // the glyphs are not made again for every size it passes through).
    float drawScale = 1;
    // Both kinds: when set, nothing is drawn outside clipRect (screen pixels).
    bool clipped = false;
    Rect clipRect;
};

class DrawList {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // A quad from four corners (bottom-left, top-left, top-right, bottom-right) with the sprite's
    // uv rectangle (x, y, w, h in 0..1, y up).
    void AddQuad(const Sprite* sprite, float rasterScale, const Vec2 corners[4], Rect uv, Color color);
    // A convex polygon as a triangle fan around its first point.
    void AddPolygon(const Vec2* points, int count, Color color);
    void AddText(const std::string* text, const Vec2 corners[4], float fontPixels, Color color, TextAlign align,
                 FontStyle style, bool wrap, Color outlineColor = Color::Clear(), float outlinePixels = 0);
    // Starts a mesh command whose vertices and indices the caller appends (indices relative to
    // the command's first vertex); returns the command's index.
    std::size_t BeginMesh(const Sprite* sprite, float rasterScale);
    void EndMesh(std::size_t command);

    // Moves what was added since (firstVertex, firstCommand) by `present` (screen pixels to
    // screen pixels, a uniform scale and a move), text included.
    void Present(std::size_t firstVertex, std::size_t firstCommand, const Affine2& present);

    // Clipping for the commands added from now on (a RectMask2D's rectangle), or none.
    void SetClip(bool clipped, Rect clipRect = {}) {
        clipped_ = clipped;
        clip_ = clipRect;
    }

    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;

private:
    DrawCommand& NewCommand(DrawCommand::Kind kind);
    bool clipped_ = false;
    Rect clip_;
};

}  // namespace numivo
