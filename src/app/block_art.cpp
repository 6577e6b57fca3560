/*
 * Builds the board's pictures as SVG text and registers them in the sprite library under fixed
 * names. AddBoardSprites is the entry point: it makes one block picture per colour index, then the
 * single pictures such as the empty cell and the coin. Blocks and empty cells share one hexagon
 * outline, HexPoints, and differ by inset and paint. BlockFaceTop and BlockSpriteName are used
 * here and also offered to other code, so a change to either reaches beyond these pictures.
 */
#include "app/block_art.h"

#include <cmath>
#include <cstdio>

#include "app/scene_values.h"
#include "platform/colour_science.h"
#include "platform/sprite.h"
#include "platform/ui.h"

namespace numivo {

namespace {

std::string HexColor(std::uint32_t rgb) {
    // Exactly enough for '#', six digits and the closing zero. The mask below drops any bits above
    // the 24 of the colour, which would otherwise print more digits and be cut off.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFFu);
    return buf;
}

// A flat-topped hexagon filling a 134 x 116 box, inset by `inset`.
std::string HexPoints(float inset) {
    const float w = 134, h = 116;
    const float l = inset, r = w - inset, t = inset, b = h - inset;
    // The flat edges' corners start a quarter of the width in and move inward by 0.42 of the
    // inset. With inset 2, q is 33.5 + 0.84 = 34.34, so the top edge runs from 34.3 to 99.7 at y =
    // 2.
    const float q = (w / 4) + inset * 0.42f;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f", l, h / 2, q, t,
                  w - q, t, r, h / 2, w - q, b, q, b);
    return buf;
}

// Later polygons paint over earlier ones, so their order matters: the dark shape at inset 2 stays
// visible only as a rim outside the gradient face at inset 7, and the faint white outline at inset
// 13 lies on that face.
std::string BlockSvg(std::uint32_t base) {
    const std::string light = HexColor(BlockFaceTop(base));
    const std::string mid = HexColor(base);
    const std::string dark = HexColor(colour::MixSrgb(base, 0x000000, 0.30));
    return "<svg xmlns='http://www.w3.org/2000/svg' width='134' height='116' viewBox='0 0 134 116'>"
           "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
           "<stop offset='0' stop-color='" + light + "'/><stop offset='1' stop-color='" + mid + "'/>"
           "</linearGradient></defs>"
           "<polygon points='" + HexPoints(2) + "' fill='" + dark + "'/>"
           "<polygon points='" + HexPoints(7) + "' fill='url(#g)'/>"
           "<polygon points='" + HexPoints(13) + "' fill='none' stroke='#FFFFFF' stroke-opacity='0.22' stroke-width='3'/>"
           "</svg>";
}

// Uses the same 134 x 116 box as a block, so both line up when drawn at the same place and size.
std::string EmptyCellSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='134' height='116' viewBox='0 0 134 116'>"
           "<polygon points='" + HexPoints(6) + "' fill='#FFFFFF' fill-opacity='0.07' stroke='#FFFFFF' "
           "stroke-opacity='0.16' stroke-width='3'/></svg>";
}

// The dark disc spans y 2 to 46 and the bright one 3 to 41, leaving a rim of 1 above and 5 below
// that reads as thickness.
std::string CoinSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' viewBox='0 0 48 48'>"
           "<circle cx='24' cy='24' r='22' fill='#B8860B'/><circle cx='24' cy='22' r='19' fill='#FFD54F'/>"
           "<circle cx='24' cy='22' r='13' fill='none' stroke='#FFF3C4' stroke-width='3'/>"
           "<rect x='21' y='14' width='6' height='16' rx='2' fill='#E6A800'/></svg>";
}

std::string LauncherSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='220' height='220' viewBox='0 0 220 220'>"
           "<defs><radialGradient id='r' cx='0.5' cy='0.45' r='0.6'>"
           "<stop offset='0' stop-color='#FFFFFF' stop-opacity='0.22'/><stop offset='1' stop-color='#FFFFFF' "
           "stop-opacity='0'/></radialGradient></defs>"
           "<circle cx='110' cy='110' r='106' fill='url(#r)'/>"
           "<circle cx='110' cy='110' r='92' fill='none' stroke='#FFFFFF' stroke-opacity='0.35' stroke-width='6' "
           "stroke-dasharray='18 12'/></svg>";
}

// The danger glow rising from the bottom of the screen.
std::string WarningGlowSvg() {
    // Opacity climbs slowly to 0.22 over the first 70% of the height, then faster to 0.5 at the
    // bottom edge.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='256' viewBox='0 0 64 256'>"
           "<defs><linearGradient id='w' x1='0' y1='0' x2='0' y2='1'>"
           "<stop offset='0' stop-color='#FF3B5C' stop-opacity='0'/>"
           "<stop offset='0.7' stop-color='#FF3B5C' stop-opacity='0.22'/>"
           "<stop offset='1' stop-color='#FF3B5C' stop-opacity='0.5'/></linearGradient></defs>"
           "<rect width='64' height='256' fill='url(#w)'/></svg>";
}

std::string AimDotSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
           "<circle cx='16' cy='16' r='13' fill='#FFFFFF'/></svg>";
}

// A fingertip pressing down, with a ring where it touches.
std::string TouchHintSvg() {
    // The fingertip's arc has its centre at (60, 46), the same as the ring's, so the two must be
    // moved together.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='150' height='150' viewBox='0 0 150 150'>"
           "<circle cx='60' cy='46' r='30' fill='none' stroke='#FFFFFF' stroke-opacity='0.55' stroke-width='6'/>"
           "<path d='M52 46 a8 8 0 0 1 16 0 v34 l22 -6 a10 10 0 0 1 12 8 l4 28 a22 22 0 0 1 -6 18 l-10 10 "
           "h-40 l-20 -34 a8 8 0 0 1 12 -10 l10 10 z' fill='#FFFFFF' stroke='#2B2D6E' stroke-width='5' "
           "stroke-linejoin='round'/></svg>";
}

}  // namespace

std::uint32_t BlockFaceTop(std::uint32_t base) {
    return colour::MixSrgb(base, 0xFFFFFF, 0.28);
}

TextLabel* InkBlockNumber(TextLabel* label, int index) {
    ApplyInk(label, scene_values::BlockNumberInk(index));
    return label;
}

// Registration goes through this function too, so names built with it match the library's: index 3
// gives "block_3".
std::string BlockSpriteName(int index) { return "block_" + std::to_string(index); }

void AddBoardSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // Registers "block_0" to "block_18"; blockColors needs at least 19 entries, and the count here
    // must change with it.
    for (int i = 0; i < 19; ++i) lib.Add(BlockSpriteName(i), BlockSvg(scene_values::blockColors[static_cast<std::size_t>(i)]));
    lib.Add("cell_empty", EmptyCellSvg());
    lib.Add("coin_badge", CoinSvg());
    lib.Add("launcher", LauncherSvg());
    lib.Add("warning_glow", WarningGlowSvg());
    lib.Add("aim_dot", AimDotSvg());
    lib.Add("touch_hint", TouchHintSvg());
}

}  // namespace numivo
