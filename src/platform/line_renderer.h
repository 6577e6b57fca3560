// A textured line through a list of points (a beam, a trail), drawn by the UI in the hierarchy's
// drawing order like an image, and the material it is drawn with: a picture and named 4-vector
// properties. One property of the material may carry the picture's scroll speed, so a line's
// texture flows along it while a component writes the speed it wants.
//
// The line is a strip of one quad per segment (no rounded joins or caps), its width blended from
// startWidth to endWidth and its colour from startColor to endColor along its length. The picture
// runs along the line (u) and across it (v); it repeats every textureLength units of line, and
// each repeat is drawn as a piece of its own, so no drawing back end ever has to wrap it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace numivo {

struct Sprite;

class Material {
public:
    // The picture; none draws the line in its plain colours.
    const Sprite* mainTexture = nullptr;
    // The name of the vector property whose x and y are the picture's scroll speed (repeats per
    // second along and across the line); empty: the picture does not move.
    std::string scrollProperty;

    bool HasProperty(std::string_view name) const;
    // The property's value; zero for a property the material does not have.
    Vec4 GetVector(std::string_view name) const;
    // Sets the property, adding it when the material does not have it yet.
    void SetVector(std::string_view name, Vec4 value);

private:
    std::vector<std::pair<std::string, Vec4>> vectors_;
};

class LineRenderer : public Graphic {
public:
    LineRenderer() { raycastTarget = false; }

    // The points, in the object's own space (layout units under a canvas) or, with useWorldSpace,
    // in the world. Depth is ignored: the line lies on its object's plane.
    std::vector<Vec3> positions;
    bool useWorldSpace = false;
    float startWidth = 10;  // in the units of the points
    float endWidth = 10;
    Color startColor = Color::White();  // both multiplied by the graphic's colour
    Color endColor = Color::White();
    // Units of line covered by one repeat of the picture; 0 or less stretches it once over the line.
    float textureLength = 0;
    Material material;

    void SetPositions(const std::vector<Vec3>& points) { positions = points; }
    int positionCount() const { return static_cast<int>(positions.size()); }
    // How far the picture has scrolled, in repeats (each within 0..1).
    Vec2 textureOffset() const { return offset_; }

    void Update() override;
    void Populate(DrawList& list, const DrawContext& context) const override;
    // Hits on a line are not needed by anything: it never takes the pointer.
    bool HitTest(Vec2, const Affine2&) const override { return false; }

private:
    Vec2 offset_{};
};

}  // namespace numivo
