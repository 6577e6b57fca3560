// The tuning of the board in one place: how fast it sinks, how much landings and merges lift it,
// its size on screen, where its markers stand, and the colours of the nineteen block numbers, of
// the numbers written on them and of their effects.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/block_ink.h"
#include "platform/colour_science.h"
#include "platform/math.h"

namespace numivo::scene_values {

// Layout units per second the board sinks while the player shoots. With nothing merging, the board
// passes its limit (724) in two minutes; merges and landings buy time back.
inline constexpr float downSpeed = 6.0f;
// Lift of the board when a block lands for the first time, and on each merge.
inline constexpr float firstUp = 3.0f;
inline constexpr float mergeUp = 14.0f;
inline constexpr float radiusControl = 1.0f;

// The board is drawn 1.46 times its design size: it then fills the play area from under the
// counters at the top to well above the dead line, with room at the sides for the walls.
inline constexpr float boardScale = 1.46f;
// Where the board's own frame sits in the game screen, in the board's design units.
inline constexpr float boardOffsetY = 30.0f;
// Markers (world units): one unit of length, and the radius of a block in casts.
inline constexpr float normalLength = 1.0f;
// A shot's circle is narrower than its picture, so that it slips up a free column between blocks.
inline constexpr float blockRadius = 0.23f;
// Cell colliders: hexagons with this corner radius, in the board's design units (a row is 120),
// tile the board exactly.
inline constexpr float cellColliderRadius = 69.28f;
inline constexpr float blockColliderRadius = 50.0f;
// Below this height (layout units from the screen centre) the lowest row is in danger.
inline constexpr float warningLineY = -380.0f;
// The dead line, just above the launcher.
inline constexpr float deadLineY = -700.0f;
inline constexpr float launcherY = -820.0f;

// Block colours by min(num, 18). Lightness alternates, light and dark, from one number to the next,
// and the hue steps round the wheel: a number and its double stay far apart (CIE76 at least 20) in
// normal vision and under each of the three dichromacies, and any two of the numbers a game mostly
// shows, 2 up to 4096, at least 8 apart. In greyscale a number and its double differ in L* by at
// least 20, and a number and its quadruple, both light or both dark, by at least 5.
// tests/app/palette_test.cpp measures all of it.
inline constexpr std::array<std::uint32_t, 19> blockColors = {
    0x64C3F6,  // 2     sky
    0x047063,  // 4     teal
    0xA2DD69,  // 8     leaf
    0x742EA9,  // 16    violet
    0xF29941,  // 32    orange
    0xC72739,  // 64    red
    0xFFA5D6,  // 128   pink
    0x2D46C7,  // 256   blue
    0xFFE063,  // 512   lemon
    0xAC309A,  // 1024  plum
    0xFFC219,  // 2048  gold
    0x2E6014,  // 4096  forest
    0xFF8A80,  // 8192  coral
    0x4527A0,  // 16384 indigo
    0x7FE3D0,  // 32768 mint
    0x6D4C41,  // 65536 cocoa
    0xC5B3F2,  // 131072 lavender
    0x263B5E,  // 262144 night
    0xF2F0EA,  // 524288 and above: pearl
};

// The ink of each block's number, by the same index: on a light block a deep shade of its own
// colour, on a dark one white. Every number reaches a contrast of at least 3:1 against all of its
// block's face, from the light top of the face's gradient down to the base colour.
inline constexpr std::array<std::uint32_t, 19> blockTextColors = {
    0x0D3557,  // 2
    0xFFFFFF,  // 4
    0x1F4210,  // 8
    0xFFFFFF,  // 16
    0x5A2600,  // 32
    0xFFFFFF,  // 64
    0x6B1245,  // 128
    0xFFFFFF,  // 256
    0x4D3C00,  // 512
    0xFFFFFF,  // 1024
    0x553300,  // 2048
    0xFFFFFF,  // 4096
    0x6B1620,  // 8192
    0xFFFFFF,  // 16384
    0x0B4238,  // 32768
    0xFFFFFF,  // 65536
    0x3A2470,  // 131072
    0xFFFFFF,  // 262144
    0x33344F,  // 524288 and above
};

// How the number of block `index` (min(num, 18)) is written: its ink and the thin outline round
// the digits, a dark edge round white digits and a faint light one round dark digits. Every
// number drawn on a block takes its ink from here.
inline BlockInk BlockNumberInk(int index) {
    const std::uint32_t text = blockTextColors[static_cast<std::size_t>(std::clamp(index, 0, 18))];
    const bool whiteDigits = text == 0xFFFFFF;
    return {Color::Hex(text), whiteDigits ? Color::Hex(0x10122e, 0.55f) : Color::Hex(0xFFFFFF, 0.3f)};
}

// The colour of block `index`'s effects (the aim dots, the merge rings and sparks): the block's own
// colour, lifted towards white on the dark blocks so that it shows on the dark board behind.
inline Color BlockEffectColor(int index) {
    const std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, 18));
    const bool dark = blockTextColors[at] == 0xFFFFFF;
    return Color::Hex(dark ? colour::MixSrgb(blockColors[at], 0xFFFFFF, 0.55) : blockColors[at]);
}

}  // namespace numivo::scene_values
