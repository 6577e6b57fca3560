#include "core/map.h"

#include "core/map_point.h"
#include "platform/ui.h"

namespace numivo {

Vec2 Map::CellCentre(int x, int y) {
    return {103.92f * static_cast<float>(x - 2), 120.0f * static_cast<float>(y) - 360.0f + (x % 2 == 0 ? 60.0f : 0.0f)};
}

void Map::SetMap() {
    for (int a = 0; a < kCells; ++a) {
        MapPoint* p = mapPoints[a];
        if (!p) continue;
        p->SetPoint(a % kWidth, a / kWidth, a);
        if (a > 34) {
            p->SetUse(true);
            p->top = true;
        } else {
            p->SetUse(false);
        }
    }
    lastRow = previousLastRow = 6;
}

MapPoint* Map::GetMapPoint(int index) const {
    // The ceiling's last cell is never asked for by index: only block cells (0..34) are.
    if (index < 0 || index >= 39) return nullptr;
    return mapPoints[index];
}

MapPoint* Map::GetMapPoint(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return nullptr;
    return mapPoints[x + kWidth * y];
}

int Map::GetLastRow() const {
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row); p && p->Use()) return row - 1;
    return 6;
}

void Map::DrawMap() {
    previousLastRow = lastRow;
    if (lastRow > 6) return;
    for (int row = 6; row >= lastRow; --row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row); p && p->m_Img) {
                p->fillTween.Kill();
                p->m_Img->fillAmount = 1;
            }
}

void Map::SetMapCloseAndOpen(bool isGetLastRow) {
    if (isGetLastRow) lastRow = GetLastRow();
    if (lastRow == previousLastRow) return;
    if (lastRow > previousLastRow)
        MapClose(lastRow, previousLastRow);
    else
        MapOpen(lastRow);
    previousLastRow = lastRow;
}

void Map::MapClose(int last, int previous) {
    float duration = 0.3f / static_cast<float>(last - previous);
    for (int row = previous; row <= last - 1; ++row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row)) p->FillTo(0, duration);
}

void Map::MapOpen(int last) {
    for (int row = previousLastRow - 1; row >= last; --row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row)) p->FillTo(1, 0.3f);
}

void Map::Clear() {
    for (int i = 0; i <= 34; ++i)
        if (mapPoints[i]) mapPoints[i]->Clear();
    lastRow = previousLastRow = 6;
}

}  // namespace numivo
