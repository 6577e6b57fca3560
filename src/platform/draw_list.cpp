/*
 * Records a frame's shapes and text as commands that point into shared vertex and index buffers.
 * Each command stores where its data starts, and meshes get their counts in EndMesh, so one mesh
 * must be ended before anything else is added. Clipping is copied into a command when it is
 * created, so a later SetClip leaves earlier commands alone. Present runs afterwards, over the
 * tail of the buffers.
 */
#include "platform/draw_list.h"

#include <cmath>

namespace numivo {

DrawCommand& DrawList::NewCommand(DrawCommand::Kind kind) {
    DrawCommand& c = commands.emplace_back();
    c.kind = kind;
    c.clipped = clipped_;
    c.clipRect = clip_;
    return c;
}

std::size_t DrawList::BeginMesh(const Sprite* sprite, float rasterScale) {
    DrawCommand& c = NewCommand(DrawCommand::Kind::Mesh);
    c.sprite = sprite;
    c.rasterScale = rasterScale;
    c.firstVertex = static_cast<std::uint32_t>(vertices.size());
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    // An index rather than a reference, since commands may move in memory as it grows.
    return commands.size() - 1;
}

void DrawList::EndMesh(std::size_t command) {
    DrawCommand& c = commands[command];
    c.vertexCount = static_cast<std::uint32_t>(vertices.size()) - c.firstVertex;
    c.indexCount = static_cast<std::uint32_t>(indices.size()) - c.firstIndex;
    // An empty mesh is undone completely, stray vertices or indices included. pop_back removes the
    // last command, so the one being ended must be the last.
    if (c.vertexCount == 0 || c.indexCount == 0) {
        vertices.resize(c.firstVertex);
        indices.resize(c.firstIndex);
        commands.pop_back();
    }
}

void DrawList::AddQuad(const Sprite* sprite, float rasterScale, const Vec2 corners[4], Rect uv, Color color) {
    std::size_t cmd = BeginMesh(sprite, rasterScale);
    vertices.push_back({corners[0], {uv.x, uv.y}, color});
    vertices.push_back({corners[1], {uv.x, uv.y + uv.h}, color});
    vertices.push_back({corners[2], {uv.x + uv.w, uv.y + uv.h}, color});
    vertices.push_back({corners[3], {uv.x + uv.w, uv.y}, color});
    // Two triangles sharing the diagonal from corner 0 to corner 2, numbered from the command's
    // own first vertex.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(i);
    EndMesh(cmd);
}

void DrawList::AddPolygon(const Vec2* points, int count, Color color) {
    if (count < 3) return;
    std::size_t cmd = BeginMesh(nullptr, 1);
    for (int i = 0; i < count; ++i) vertices.push_back({points[i], {}, color});
    // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < count; ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<std::uint32_t>(i));
        indices.push_back(static_cast<std::uint32_t>(i + 1));
    }
    EndMesh(cmd);
}

void DrawList::AddText(const std::string* text, const Vec2 corners[4], float fontPixels, Color color,
                       TextAlign align, FontStyle style, bool wrap, Color outlineColor, float outlinePixels) {
    if (!text || text->empty() || !(fontPixels > 0)) return;  // NaN too
    DrawCommand& c = NewCommand(DrawCommand::Kind::Text);
    c.text = text;
    c.fontPixels = fontPixels;
    c.align = align;
    c.style = style;
    c.wrap = wrap;
    c.outlineColor = outlineColor;
    c.outlinePixels = outlinePixels;
    c.firstVertex = static_cast<std::uint32_t>(vertices.size());
    c.vertexCount = 4;
    // The box corners sit in the common vertex buffer without indices, so Present moves them along
    // with the meshes.
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], {}, color});
}

void DrawList::Present(std::size_t firstVertex, std::size_t firstCommand, const Affine2& present) {
    for (std::size_t i = firstVertex; i < vertices.size(); ++i)
        vertices[i].position = present.Apply(vertices[i].position);
    // The determinant scales areas, so its root scales lengths: enlarging by 1.5 gives 2.25, then
    // 1.5 again. Multiplying into drawScale lets repeated calls add up.
    const float scale = std::sqrt(std::fabs(present.Determinant()));
    for (std::size_t i = firstCommand; i < commands.size(); ++i)
        if (commands[i].kind == DrawCommand::Kind::Text) commands[i].drawScale *= scale;
}

}  // namespace numivo
