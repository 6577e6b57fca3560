// The board: 5 columns by 8 rows of cells hanging from the top. Row 0 is the bottom row, row 7
// the ceiling (always occupied and marked, never holding a block). Even columns stand half a row
// higher than odd ones. The board keeps its visible extent in step with its lowest occupied row.
#pragma once

#include <array>

#include "platform/object.h"

namespace numivo {

class MapPoint;

class Map : public Component {
public:
    static constexpr int kWidth = 5;
    static constexpr int kHeight = 8;
    static constexpr int kCells = kWidth * kHeight;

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
};

}  // namespace numivo
