// The tuning of the board in one place: how fast it sinks, how much landings and merges lift it,
// its size on screen, where its markers stand, and the colours of the nineteen block numbers.
#pragma once

#include <array>
#include <cstdint>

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

// Block colours by min(num, 18): hue steps with alternating lightness, so that neighbouring
// numbers stay apart in every kind of colour vision; the number is always written on the block.
inline constexpr std::array<std::uint32_t, 19> blockColors = {
    0x4FC3F7,  // 2     sky
    0x26A69A,  // 4     teal
    0x9CCC65,  // 8     leaf
    0xFFD54F,  // 16    sun
    0xFF8A3D,  // 32    orange
    0xE53950,  // 64    red
    0xF06FB0,  // 128   pink
    0x9561E2,  // 256   violet
    0x3F63D8,  // 512   blue
    0x00BCD4,  // 1024  cyan
    0xFFB300,  // 2048  gold
    0xFF6E6E,  // 4096  coral
    0xAD1457,  // 8192  raspberry
    0x5E35B1,  // 16384 indigo
    0x00796B,  // 32768 pine
    0x8D6E63,  // 65536 cocoa
    0x546E7A,  // 131072 slate
    0x263238,  // 262144 ink
    0xF5F5F5,  // 524288 and above: pearl
};

}  // namespace numivo::scene_values
