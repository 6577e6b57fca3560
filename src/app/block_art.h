// The board's pictures, drawn in code as SVG: the nineteen block looks, the empty cell, the coin
// badge and the launcher. A block's face is a gradient from a light top (BlockFaceTop) down to the
// block's own colour, inside a darker rim. A number written on a block picture takes that block's
// ink (InkBlockNumber, from scene_values::BlockNumberInk).
#pragma once

#include <cstdint>
#include <string>

namespace numivo {

class TextLabel;

// Adds "block_0" … "block_18", "cell_empty", "coin_badge" and "launcher" to the sprite library.
void AddBoardSprites();
std::string BlockSpriteName(int index);
// The colour at the top of the face of a block of colour `base` (0xRRGGBB); the face shades from
// it down to `base`, and the block's number is written across it.
std::uint32_t BlockFaceTop(std::uint32_t base);
// Writes the label, a number on the picture of block `index` (min(num, 18)), in that block's ink;
// the outline keeps the label's width. Returns the label.
TextLabel* InkBlockNumber(TextLabel* label, int index);

}  // namespace numivo
