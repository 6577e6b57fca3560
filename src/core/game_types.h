// The small enums the puzzle shares: the game's state, a block's state and the six neighbour
// directions of a cell.
#pragma once

namespace numivo {

enum class GameState { NONE = 0, FIRSTSHOOT = 1, SHOOT = 2, CHECK = 3, EFFECT = 4, ITEM = 5, PAUSE = 6, REVIVE = 7, GAMEOVER = 8 };
enum class HexagonState { NONE = 0, MOVE = 1, MERGE = 2 };
enum class MergeCheck { TOPLEFT = 0, TOP = 1, TOPRIGHT = 2, BOTTOMLEFT = 3, BOTTOM = 4, BOTTOMRIGHT = 5 };

const char* ToString(GameState s);
const char* ToString(HexagonState s);

}  // namespace numivo
