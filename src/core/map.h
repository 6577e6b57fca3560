// The board: 5 columns by 8 rows of cells hanging from the top. Row 0 is the bottom row, row 7
// the ceiling (always occupied and marked, never holding a block). Even columns stand half a row
// higher than odd ones. The board keeps its visible extent in step with its lowest occupied row.
//
// The board's rules live here, each in one place: which cells are neighbours, which blocks a
// block absorbs, which blocks hang from the ceiling (the settling pass's marks), where a loose
// block rises to, and which line a lost game breaks. The game controller conducts: it runs the
// rules at the moments of a game and makes the effects, the score and the sounds.
#pragma once

#include <array>
#include <vector>

#include "core/game_types.h"
#include "platform/object.h"

namespace numivo {

class MapPoint;
class Hexagon;

class Map : public Component {
public:
    static constexpr int kWidth = 5;
    static constexpr int kHeight = 8;
    static constexpr int kCells = kWidth * kHeight;
    // Rows 0..6 hold blocks; row 7 is the ceiling.
    static constexpr int kTopRow = kHeight - 2;
    static constexpr int kBlockCells = kWidth * (kHeight - 1);
    static constexpr int kLastBlockCell = kBlockCells - 1;

    int width = kWidth;
    int height = kHeight;
    std::array<MapPoint*, kCells> mapPoints{};
    int lastRow = 6;
    int previousLastRow = 6;

    void SetMap();
    MapPoint* GetMapPoint(int index) const;
    MapPoint* GetMapPoint(int x, int y) const;
    int GetLastRow() const;
    void DrawMap();
    void SetMapCloseAndOpen(bool isGetLastRow);
    void MapClose(int lastRow, int previousLastRow);
    void MapOpen(int lastRow);
    void Clear();

    // Centre of cell (x, y) in the board's own layout frame.
    static Vec2 CellCentre(int x, int y);

    // ---- neighbours
    // The cell next to (x, y) in a direction; nullptr off the board.
    MapPoint* Neighbour(int x, int y, MergeCheck direction) const;

    // ---- blocks
    // Every block now on the board, in cell order.
    std::vector<Hexagon*> Blocks() const;
    // No block on the board flies, rises or merges.
    bool AllAtRest() const;

    // ---- absorbing
    // The directions checked for equal neighbours, and the order in which a block absorbs them
    // (from above to below).
    static const std::array<MergeCheck, 6> kCheckOrder;
    static const std::array<MergeCheck, 6> kAbsorbOrder;
    // Marks, by direction, the neighbours of cell (x, y) that rest holding `num`; their count.
    int MatchingNeighbours(int x, int y, int num, std::array<bool, 6>& found) const;
    // With a single match and that one above, the upper block absorbs the lower: its direction.
    static bool SingleMatchAbove(const std::array<bool, 6>& found, int count, MergeCheck& up);

    // ---- hanging from the ceiling (the settling pass's marks)
    void CheckTop(int x, int y);
    void CheckTop2(int x, int y);
    void SetRightTop(int x, int y);
    void SetLeftTop(int x, int y);
    // Every cell's mark, from scratch: set exactly on the blocks that hang from the ceiling.
    void MarkHanging();
    // The blocks that do not hang, in the order they rise: rows from the top, columns 0, 2, 4, 1, 3.
    std::vector<Hexagon*> LooseBlocks() const;
    // Where a loose block in cell `from` rises to, found with the board's casts (radius: a block's
    // in world units); nullptr when it stays.
    MapPoint* RiseTarget(MapPoint* from, float radius) const;

    // ---- a lost game's line
    // The lowest row's first block the break starts from (columns 1, 3, 0, 2, 4); nullptr for none.
    MapPoint* BreakLineStart() const;
    // The cells a break from (x, y) takes: the cell and those of its column parity to its right.
    std::vector<MapPoint*> BreakLineCells(int x, int y) const;
};

// How the board's cells meet the launcher's and the blocks' casts: occupied cells and the
// ceiling are on "Ray", free cells on "Ray2".
inline constexpr int kLayerRay = 8;
inline constexpr int kLayerRay2 = 9;

}  // namespace numivo
