// How a block's number is written on it: the ink of the digits and the thin outline round them,
// chosen per block colour so that the number reads on light and dark blocks alike. The assembly
// gives the game controller one for each block colour (GameManager::blockInk); whatever writes a
// number on a block, on the board, in the launcher, in an effect or on a screen, writes it with
// that block's ink, and writes it again when the block's number changes. Depends on platform/ui.
#pragma once

#include "platform/math.h"

namespace numivo {

class TextLabel;

struct BlockInk {
    Color text = Color::White();
    Color outline = Color::Clear();
    constexpr bool operator==(const BlockInk&) const = default;
};

// Gives the label the ink's colour and outline colour; the outline's width stays the label's own.
void ApplyInk(TextLabel* label, const BlockInk& ink);

}  // namespace numivo
