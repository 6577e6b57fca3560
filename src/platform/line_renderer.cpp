/*
 * Keeps a material's named vectors and turns a line's points into textured quads. Update moves the
 * stored offset on by the material's scroll speed, and Populate, which changes nothing in the
 * line, reads that offset when it builds the mesh. Populate measures the whole line before it
 * emits anything, because width, colour and the default repeat length all depend on the total.
 */
#include "platform/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/sprite.h"

namespace numivo {

// ---- material ---------------------------------------------------------------------------------

bool Material::HasProperty(std::string_view name) const {
    return std::any_of(vectors_.begin(), vectors_.end(), [&](const auto& p) { return p.first == name; });
}

Vec4 Material::GetVector(std::string_view name) const {
    for (const auto& [key, value] : vectors_)
        if (key == name) return value;
    return {};
}

void Material::SetVector(std::string_view name, Vec4 value) {
    // Overwriting in place keeps each name in the list once, so the lookups above cannot find an
    // outdated value.
    for (auto& [key, v] : vectors_)
        if (key == name) {
            v = value;
            return;
        }
    vectors_.emplace_back(std::string(name), value);
}

// ---- line -------------------------------------------------------------------------------------

namespace {

float Wrap01(float v) {
    // A NaN kept in offset_ would spoil every later sum, so the scroll starts again from 0.
    // Negative values wrap upwards: -0.25 becomes 0.75.
    if (!std::isfinite(v)) return 0;
    return v - std::floor(v);
}

// One piece of a segment: the part [f0, f1] along it and [a0, a1] across it, showing the part
// [u0, u1] x [v0, v1] of the picture.
struct Piece {
    float f0, f1, a0, a1;
    float u0, u1, v0, v1;
};

}  // namespace

void LineRenderer::Update() {
    if (material.scrollProperty.empty() || !material.HasProperty(material.scrollProperty)) return;
    Vec4 speed = material.GetVector(material.scrollProperty);
    float dt = engine().time().deltaTime;
    offset_ = {Wrap01(offset_.x + speed.x * dt), Wrap01(offset_.y + speed.y * dt)};
}

void LineRenderer::Populate(DrawList& list, const DrawContext& context) const {
    if (positions.size() < 2) return;
    Color tint = color;
    tint.a *= context.alpha;
    // Written as a negation so that a NaN alpha is turned away too; the test of total below does
    // the same.
    if (!(tint.a > 0)) return;

    float total = 0;
    for (std::size_t i = 1; i < positions.size(); ++i)
        total += (positions[i].xy() - positions[i - 1].xy()).Length();
    if (!(total > 0) || !std::isfinite(total)) return;

    Affine2 toScreen =
        useWorldSpace ? context.worldToScreen : context.worldToScreen * transform().LocalToWorld();
    const Sprite* picture = material.mainTexture;
    float repeat = textureLength > 0 ? textureLength : total;

    float rasterScale = 1;
    if (picture && picture->size.x > 0 && picture->size.y > 0) {
        float pixelsPerUnit = toScreen.ApplyVector({0, 1}).Length();
        float width = std::max(std::fabs(startWidth), std::fabs(endWidth));
        // The scale is the larger of the screen pixels per picture pixel across and along the
        // line, rounded up to a power of two: 3 becomes 4. Small changes in width or zoom
        // therefore mostly keep the same scale.
        float wanted =
            std::max(width * pixelsPerUnit / picture->size.y, repeat * pixelsPerUnit / picture->size.x);
        if (wanted > 0 && std::isfinite(wanted)) rasterScale = std::exp2(std::ceil(std::log2(wanted)));
    }

    // Across the line: the picture starts offset.y of the way across and wraps round once.
    float oy = picture ? offset_.y : 0;
    Piece across[2];
    int acrossCount = 0;
    if (oy > 0) {
        // With oy = 0.25, the first piece covers 0 to 0.25 of the width with v from 0.75 to 1, and
        // the second covers the rest with v from 0 to 0.75. The zeros for f and u are filled in
        // for each repeat below.
        across[acrossCount++] = {0, 0, 0, oy, 0, 0, 1 - oy, 1};
        across[acrossCount++] = {0, 0, oy, 1, 0, 0, 0, 1 - oy};
    } else {
        across[acrossCount++] = {0, 0, 0, 1, 0, 0, 0, 1};
    }

    std::size_t cmd = list.BeginMesh(picture, rasterScale);
    // Indices count from the command's own first vertex, so base is subtracted from the list's
    // size for each quad.
    const std::uint32_t base = list.commands[cmd].firstVertex;
    auto addPiece = [&](Vec2 p0, Vec2 p1, float d0, float d1, const Piece& pc) {
        Vec2 dir = (p1 - p0).Normalized();
        Vec2 normal{-dir.y, dir.x};
        auto vertex = [&](float f, float a, float u, float v) {
            // The fraction is of the whole line, not of the segment, so width and colour run on
            // evenly across the points.
            float along = Lerp(d0, d1, f) / total;
            float width = Lerp(startWidth, endWidth, along);
            // The normal points to the left of the direction of travel, and a runs from 0 on the
            // right edge to 1 on the left, with 0.5 on the line itself.
            Vec2 at = Lerp(p0, p1, f) + normal * (width * (a - 0.5f));
            Color c = Lerp(startColor, endColor, along) * tint;
            list.vertices.push_back({toScreen.Apply(at), {u, v}, c});
        };
        auto first = static_cast<std::uint32_t>(list.vertices.size()) - base;
        vertex(pc.f0, pc.a0, pc.u0, pc.v0);  // bottom-left: start of the piece, right-hand side
        vertex(pc.f0, pc.a1, pc.u0, pc.v1);
        vertex(pc.f1, pc.a1, pc.u1, pc.v1);
        vertex(pc.f1, pc.a0, pc.u1, pc.v0);
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(first + k);
    };

    float d0 = 0;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        Vec2 p0 = positions[i - 1].xy(), p1 = positions[i].xy();
        float len = (p1 - p0).Length();
        float d1 = d0 + len;
        // A repeated point has no direction to build a normal from, and it adds nothing to the
        // distance.
        if (len > 0) {
            if (!picture) {
                addPiece(p0, p1, d0, d1, {0, 1, 0, 1, 0, 1, 0, 1});
            } else {
                // Along the line: one piece per repeat of the picture that the segment crosses.
                float u0 = d0 / repeat - offset_.x, u1 = d1 / repeat - offset_.x;
                // Positions are counted in repeats here. With repeat 100, no offset and a segment
                // from 50 to 250, u runs from 0.5 to 2.5 and is cut at 1 and 2, giving three
                // pieces that end at 0.25, 0.75 and 1 of the segment. Subtracting the offset makes
                // a growing one carry the picture towards the line's end.
                float start = u0;
                // A line far longer than its repeats is drawn with at most this many pieces.
                for (int guard = 0; start < u1 && guard < 4096; ++guard) {
                    float k = std::floor(start);
                    float end = std::min(u1, k + 1);
                    float f0 = (start - u0) / (u1 - u0), f1 = (end - u0) / (u1 - u0);
                    for (int j = 0; j < acrossCount; ++j) {
                        Piece pc = across[j];
                        pc.f0 = f0;
                        pc.f1 = f1;
                        pc.u0 = start - k;
                        pc.u1 = end - k;
                        addPiece(p0, p1, d0, d1, pc);
                    }
                    // From 2^24 on, a float may be unable to hold k + 1, so end can equal start;
                    // without this the loop would add empty pieces until the guard ran out.
                    if (end <= start) break;
                    start = end;
                }
            }
        }
        d0 = d1;
    }
    list.EndMesh(cmd);
}

}  // namespace numivo
