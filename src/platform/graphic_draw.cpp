// How the UI graphics turn into draw commands.
#include "platform/draw_list.h"
#include "platform/sprite.h"
#include "platform/transform_util.h"
#include "platform/ui.h"

namespace numivo {

void Image::Populate(DrawList& list, const DrawContext& context) const {
    Vec2 corners[4];
    ScreenCorners(context.worldToScreen, corners);
    Color c = color;
    c.a *= context.alpha;
    float scale = sprite && sprite->size.y > 0 ? Distance(corners[0], corners[1]) / sprite->size.y : 1;
    list.AddQuad(sprite, scale, corners, {0, 0, 1, 1}, c);
}

void TextLabel::Populate(DrawList& list, const DrawContext& context) const {
    Vec2 corners[4];
    ScreenCorners(context.worldToScreen, corners);
    Color c = color;
    c.a *= context.alpha;
    float pixelsPerUnit = ScreenPixelsPerLayoutUnit(transform(), context.worldToScreen);
    list.AddText(&text, corners, fontSize * pixelsPerUnit, c, alignment, style, wrap, outlineColor,
                 outlineWidth * pixelsPerUnit);
}

}  // namespace numivo
