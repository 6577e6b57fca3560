// The board's pictures, drawn in code as SVG: the nineteen block looks, the empty cell, the coin
// badge and the launcher.
#pragma once

#include <string>

namespace numivo {

// Adds "block_0" … "block_18", "cell_empty", "coin_badge" and "launcher" to the sprite library.
void AddBoardSprites();
std::string BlockSpriteName(int index);

}  // namespace numivo
