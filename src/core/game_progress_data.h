// The saved form of a block on the board.
#pragma once

#include "core/game_types.h"

namespace numivo {

struct HexagonData {
    int index = 0;  // cell index x + 5·y (0..34)
    int num = 0;    // exponent
    bool first = false;
    bool hasCoin = false;
    HexagonState state = HexagonState::NONE;
};

}  // namespace numivo
