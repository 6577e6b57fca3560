/*
 * Composes small pictures as SVG text and registers each under a fixed name in the sprite library.
 * AddPromoSprites is the way in: it calls one function per picture, and each returns a whole
 * drawing wrapped by Svg. Icons share a frame, IconPlate laid first and kIconRim last, while the
 * banners carry a wider frame inline. SVG paints in text order, so the order of the joined pieces
 * decides what covers what.
 */
#include "app/promo_art.h"

#include <cstdio>
#include <string>

#include "app/scene_helpers.h"
#include "platform/sprite.h"

namespace numivo {

namespace {

using scene::Svg;

// A small flat-topped block of w units across, centred at (x, y), with its shade and its light.
std::string Block(float x, float y, float w, const char* fill, const char* shade) {
    // 0.866 is a regular hexagon's height over its corner-to-corner width, and q is half of its
    // flat top side. With w = 40, h is 34.64 and the top side runs from x - 10 to x + 10.
    const float h = w * 0.866f, q = w / 4;
    char buf[512];
    // The shade is painted first, so its colour is passed before fill. Both top edges lie at y - h
    // / 2 + 2, but the shade reaches 4 units lower at the bottom: with w = 40, to y + 19.3 against
    // y + 15.3.
    std::snprintf(buf, sizeof buf,
                  "<polygon points='%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f' fill='%s'/>"
                  "<polygon points='%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f' fill='%s'/>",
                  x - w / 2, y + 2, x - q, y - h / 2 + 2, x + q, y - h / 2 + 2, x + w / 2, y + 2, x + q,
                  y + h / 2 + 2, x - q, y + h / 2 + 2, shade, x - w / 2 + 2, y, x - q + 1, y - h / 2 + 2,
                  x + q - 1, y - h / 2 + 2, x + w / 2 - 2, y, x + q - 1, y + h / 2 - 2, x - q + 1,
                  y + h / 2 - 2, fill);
    return buf;
}

// Reefstack's coral: rows of blocks, `bottom` of them on the floor at baseY centred on cx, one
// fewer on each row above, down to `top`, in the warm shades of the reef.
std::string CoralStack(float cx, float baseY, float w, int bottom, int top) {
    static const char* const kShades[][2] = {{"#FF7F6A", "#B8453A"},
                                             {"#FF9E7D", "#B8543F"},
                                             {"#FFB38F", "#C0664A"},
                                             {"#FF8C72", "#B84D3E"},
                                             {"#FFC9A3", "#C9785A"}};
    std::string out;
    // Runs on across the rows instead of restarting: rows of 3, 2 and 1 take shades 0 1 2, then 3
    // 4, then 0.
    int shade = 0;
    for (int count = bottom; count >= top; --count) {
        // baseY is the middle of the floor row, not its underside. Rows rise by less than a
        // block's height, so each partly covers the one below: with baseY 96 and w 34 the middles
        // are at 96, 73.9 and 51.8.
        const float y = baseY - static_cast<float>(bottom - count) * w * 0.65f;
        for (int i = 0; i < count; ++i) {
            // Three blocks of w 34 around 66 stand at 39.8, 66 and 92.2. Casting before halving
            // keeps the half step; in whole numbers a row of two would sit off centre.
            const float x = cx + (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * w * 0.77f;
            const auto& c = kShades[shade++ % 5];
            out += Block(x, y, w, c[0], c[1]);
        }
    }
    return out;
}

// A rounded square plate with a vertical gradient, the shape every icon keeps to: whatever is
// drawn on it stays inside its rounded corners, the edge bands following the corners' arcs.
std::string IconPlate(const char* top, const char* bottom) {
    // A bare fragment that defines the gradient id p, so it belongs once inside an Svg call.
    // Radius 28 on a square from 4 to 124 makes the corners begin at 32 and 96, which the arcs in
    // the icons' edge bands must match.
    return std::string(
               "<defs><linearGradient id='p' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='") +
           top + "'/><stop offset='1' stop-color='" + bottom +
           "'/></linearGradient></defs><rect x='4' y='4' width='120' height='120' rx='28' fill='url(#p)'/>";
}

// Repeats the plate's rectangle and must change with it. The stroke is centred on that outline, so
// it covers 2 to 126 and stays inside the 128 box.
const char* kIconRim =
    "<rect x='4' y='4' width='120' height='120' rx='28' fill='none' stroke='#FFFFFF' stroke-opacity='0.35' "
    "stroke-width='4'/>";

// Reefstack: coral blocks stacked on the sea floor, waves rolling over them, a few bubbles.
std::string ReefstackIconSvg() {
    // The light band and the sand end in arcs of the plate's own radius, which keeps them within
    // its corners. In the waves each T mirrors the control point before it, so crests and troughs
    // alternate from a single Q.
    return Svg(
        128, 128,
        IconPlate("#38C6D9", "#0B3F73") +
            "<path d='M4 32 Q19 22 34 32 T64 32 T94 32 T124 32 A28 28 0 0 0 96 4 H32 A28 28 0 0 0 4 32 Z' "
            "fill='#BFF3FF' fill-opacity='0.55'/>"
            "<path d='M8 42 Q22 32 36 42 T64 42 T92 42 T120 42' fill='none' stroke='#FFFFFF' "
            "stroke-width='5' stroke-linecap='round'/>"
            "<path d='M4 96 Q34 100 64 106 T124 98 V96 A28 28 0 0 1 96 124 H32 A28 28 0 0 1 4 96 Z' "
            "fill='#F2D49B'/>" +
            CoralStack(66, 96, 34, 3, 1) +
            "<circle cx='24' cy='64' r='5' fill='none' stroke='#FFFFFF' stroke-opacity='0.7' "
            "stroke-width='2.5'/><circle cx='30' cy='50' r='3' fill='#FFFFFF' fill-opacity='0.7'/>"
            "<circle cx='104' cy='58' r='4' fill='none' stroke='#FFFFFF' stroke-opacity='0.7' "
            "stroke-width='2.5'/>" +
            kIconRim);
}

std::string ReefstackBannerSvg() {
    // The frame spans 3 to 237 by 3 to 147 with radius 22, so its arcs begin at 25 and 215 across,
    // 25 and 125 down. The coral stops at a row of two, centred at 65.2; another row would be at
    // 41.8, in the white wave line.
    return Svg(
        240, 150,
        "<defs><linearGradient id='s' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#4FD3E3'/>"
        "<stop offset='1' stop-color='#0C3D70'/></linearGradient></defs>"
        "<rect x='3' y='3' width='234' height='144' rx='22' fill='url(#s)'/>"
        "<path d='M3 25 Q22 15 41 25 T80 25 T120 25 T159 25 T198 25 T237 25 A22 22 0 0 0 215 3 H25 "
        "A22 22 0 0 0 3 25 Z' fill='#C8F6FF' fill-opacity='0.6'/>"
        "<path d='M6 36 Q25 24 44 36 T82 36 T120 36 T158 36 T196 36 T234 36' fill='none' stroke='#FFFFFF' "
        "stroke-width='5' stroke-linecap='round'/>"
        "<path d='M3 125 Q60 116 120 126 T237 120 V125 A22 22 0 0 1 215 147 H25 A22 22 0 0 1 3 125 Z' "
        "fill='#F2D49B'/>"
        "<path d='M28 128 Q22 110 30 98 M30 112 Q40 104 38 94' fill='none' stroke='#3FBF7F' "
        "stroke-width='5' stroke-linecap='round'/>"
        "<path d='M212 124 Q206 104 216 90 M214 108 Q224 100 222 90' fill='none' stroke='#3FBF7F' "
        "stroke-width='5' stroke-linecap='round'/>" +
            CoralStack(126, 112, 36, 4, 2) +
            "<path d='M178 58 Q192 48 206 58 Q192 68 178 58 Z M206 58 L216 50 L216 66 Z' fill='#FFD54F'/>"
            "<circle cx='187' cy='56' r='2' fill='#0C3D70'/>"
            "<circle cx='52' cy='70' r='5' fill='none' stroke='#FFFFFF' stroke-opacity='0.7' "
            "stroke-width='2.5'/><circle cx='60' cy='56' r='3' fill='#FFFFFF' fill-opacity='0.7'/>"
            "<rect x='3' y='3' width='234' height='144' rx='22' fill='none' stroke='#FFFFFF' "
            "stroke-opacity='0.3' stroke-width='3'/>");
}

// Marevia: a sail on a calm sea at sunset, an island on the horizon.
std::string MareviaIconSvg() {
    // The sea's top edge at 78 is also the island's base, so the two must move together. The hull
    // is painted after the upper wave line and hides it where they cross.
    return Svg(128, 128,
               IconPlate("#FFB86B", "#6A4FD8") +
                   "<circle cx='88' cy='50' r='18' fill='#FFE9A8'/>"
                   "<path d='M70 78 Q88 62 108 78 Z' fill='#3FA46A'/>"
                   "<path d='M4 78 H124 V96 A28 28 0 0 1 96 124 H32 A28 28 0 0 1 4 96 Z' fill='#2F6FD6'/>"
                   "<path d='M8 92 Q22 86 36 92 T64 92 T92 92 T120 92' fill='none' stroke='#BFE3FF' "
                   "stroke-width='4' stroke-linecap='round'/>"
                   "<path d='M12 108 Q25 102 38 108 T64 108 T90 108 T116 108' fill='none' stroke='#BFE3FF' "
                   "stroke-opacity='0.7' stroke-width='4' stroke-linecap='round'/>"
                   "<path d='M28 82 L76 82 L68 94 L36 94 Z' fill='#8A4B2A'/>"
                   "<rect x='51' y='30' width='4' height='52' fill='#5A3418'/>"
                   "<path d='M56 32 L56 78 L80 78 Z' fill='#FFFFFF'/>"
                   "<path d='M50 40 L50 78 L32 78 Z' fill='#FFE1D0'/>"
                   "<path d='M55 30 L68 34 L55 38 Z' fill='#FF6E8A'/>" +
                   kIconRim);
}

std::string MareviaBannerSvg() {
    // Both islands rest on 90, the sea's top edge, and the dashed line joins their inner ends at
    // 70 and 150. The sails start at 111 and 117, one unit clear of the mast on either side.
    return Svg(
        240, 150,
        "<defs><linearGradient id='s' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#FFC27A'/>"
        "<stop offset='0.55' stop-color='#9A7BE8'/><stop offset='1' stop-color='#5B48C8'/>"
        "</linearGradient></defs><rect x='3' y='3' width='234' height='144' rx='22' fill='url(#s)'/>"
        "<circle cx='176' cy='46' r='22' fill='#FFEDB5'/>"
        "<path d='M14 90 Q40 66 70 90 Z' fill='#3FA46A'/><path d='M150 90 Q186 58 226 90 Z' fill='#4DB877'/>"
        "<path d='M70 84 Q110 70 150 84' fill='none' stroke='#FFFFFF' stroke-width='3' "
        "stroke-dasharray='6 6' stroke-linecap='round'/>"
        "<path d='M3 90 H237 V125 A22 22 0 0 1 215 147 H25 A22 22 0 0 1 3 125 Z' fill='#2F6FD6'/>"
        "<path d='M6 104 Q25 97 44 104 T82 104 T120 104 T158 104 T196 104 T234 104' fill='none' "
        "stroke='#BFE3FF' stroke-width='4' stroke-linecap='round'/>"
        "<path d='M6 124 Q25 117 44 124 T82 124 T120 124 T158 124 T196 124 T234 124' fill='none' "
        "stroke='#BFE3FF' stroke-opacity='0.7' stroke-width='4' stroke-linecap='round'/>"
        "<path d='M86 94 L142 94 L132 108 L96 108 Z' fill='#8A4B2A'/>"
        "<rect x='112' y='36' width='4' height='58' fill='#5A3418'/>"
        "<path d='M117 38 L117 90 L144 90 Z' fill='#FFFFFF'/>"
        "<path d='M111 48 L111 90 L90 90 Z' fill='#FFE1D0'/>"
        "<path d='M116 36 L130 40 L116 44 Z' fill='#FF6E8A'/>"
        "<rect x='3' y='3' width='234' height='144' rx='22' fill='none' stroke='#FFFFFF' "
        "stroke-opacity='0.3' stroke-width='3'/>");
}

// Numivo's own card: a little honeycomb of its blocks on the night sky of the game.
std::string NumivoIconSvg() {
    // Columns stand 30 apart, three quarters of the block width, and the outer ones sit 17 lower,
    // half of the 34 step within a column, so slanted sides meet. Painting from top to bottom lets
    // lower blocks cover the shade of those above.
    return Svg(128, 128,
               IconPlate("#3B2F7A", "#17193F") + Block(64, 40, 40, "#5AC8FA", "#2F7FA8") +
                   Block(34, 57, 40, "#FFD54F", "#B8900B") + Block(94, 57, 40, "#FF6E8A", "#B83A55") +
                   Block(64, 74, 40, "#4CD964", "#2A8F3E") + Block(34, 91, 40, "#B388FF", "#6E4FB8") +
                   Block(94, 91, 40, "#FF9E4F", "#B8652A") + kIconRim);
}

}  // namespace

void AddPromoSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("promo_reefstack_icon", ReefstackIconSvg());
    lib.Add("promo_reefstack_banner", ReefstackBannerSvg());
    lib.Add("promo_marevia_icon", MareviaIconSvg());
    lib.Add("promo_marevia_banner", MareviaBannerSvg());
    lib.Add("promo_numivo_icon", NumivoIconSvg());
}

}  // namespace numivo
