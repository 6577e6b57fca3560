/*
 * Holds the cells and answers the rules' questions from the blocks' numbers and states and the
 * cells' marks. SetMap must run first, to give the cells their coordinates and the ceiling its
 * marks. For settling, MarkHanging builds the marks, LooseBlocks reads them, and RiseTarget finds
 * a loose block its place. The visible extent works apart from this: the difference between
 * lastRow and previousLastRow is the rows to fill or empty.
 */
#include "core/map.h"

#include "core/hexagon.h"
#include "core/map_point.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/ui.h"

namespace numivo {

Vec2 Map::CellCentre(int x, int y) {
    // Columns lie 120 times half the square root of 3 apart, and the 60 is half a row: (2, 0) is
    // at (0, -300) and (1, 0) at (-103.92, -360).
    return {103.92f * static_cast<float>(x - 2), 120.0f * static_cast<float>(y) - 360.0f + (x % 2 == 0 ? 60.0f : 0.0f)};
}

void Map::SetMap() {
    for (int a = 0; a < kCells; ++a) {
        MapPoint* p = mapPoints[a];
        if (!p) continue;
        // Cells are numbered row by row from the bottom: index 17 is column 2, row 3. Indexes 35
        // to 39 are the ceiling, whose marks are the starting point for those of the hanging
        // blocks.
        p->SetPoint(a % kWidth, a / kWidth, a);
        if (a > kLastBlockCell) {
            p->SetUse(true);
            p->top = true;
        } else {
            p->SetUse(false);
        }
    }
    lastRow = previousLastRow = kTopRow;
}

MapPoint* Map::GetMapPoint(int index) const {
    // The ceiling's last cell is never asked for by index: only block cells (0..34) are.
    if (index < 0 || index >= kCells - 1) return nullptr;
    return mapPoints[index];
}

MapPoint* Map::GetMapPoint(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return nullptr;
    return mapPoints[x + kWidth * y];
}

int Map::GetLastRow() const {
    // The result is the row below the lowest one in use, which keeps a free row in view: lowest
    // use in row 3 gives 2. With rows 1 to 6 free it is 6.
    for (int row = 1; row <= kTopRow; ++row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row); p && p->Use()) return row - 1;
    return kTopRow;
}

void Map::DrawMap() {
    // Leaves SetMapCloseAndOpen nothing to animate until lastRow changes again, since the rows are
    // filled at once here.
    previousLastRow = lastRow;
    if (lastRow > kTopRow) return;
    for (int row = kTopRow; row >= lastRow; --row)
        for (int col = 0; col < kWidth; ++col)
            if (MapPoint* p = GetMapPoint(col, row); p && p->m_Img) {
                p->fillTween.Kill();
                p->m_Img->fillAmount = 1;
            }
}

void Map::SetMapCloseAndOpen(bool isGetLastRow) {
    if (isGetLastRow) lastRow = GetLastRow();
    if (lastRow == previousLastRow) return;
    // A larger lastRow means fewer visible rows: going from 3 to 5 closes rows 3 and 4, and going
    // from 5 to 3 opens them again.
    if (lastRow > previousLastRow)
        MapClose(lastRow, previousLastRow);
    else
        MapOpen(lastRow);
    // Updated last because MapOpen still reads the old value.
    previousLastRow = lastRow;
}

void Map::MapClose(int last, int previous) {
    // Needs last above previous, or it would divide by zero. The rows start together and split the
    // 0.3 seconds: two rows take 0.15 each.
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
    for (int i = 0; i <= kLastBlockCell; ++i)
        if (mapPoints[i]) mapPoints[i]->Clear();
    lastRow = previousLastRow = kTopRow;
}

// ---- neighbours ----------------------------------------------------------------------------------

MapPoint* Map::Neighbour(int x, int y, MergeCheck d) const {
    // Even columns stand half a row higher: their upper neighbours share the row above.
    const bool even = x % 2 == 0;
    // From (2, 3) the upper left is (1, 4) and the lower left (1, 3); from (1, 3) they are (0, 3)
    // and (0, 2). GetMapPoint turns a step off the board into nullptr.
    switch (d) {
        case MergeCheck::TOPLEFT:
            return GetMapPoint(x - 1, even ? y + 1 : y);
        case MergeCheck::TOP:
            return GetMapPoint(x, y + 1);
        case MergeCheck::TOPRIGHT:
            return GetMapPoint(x + 1, even ? y + 1 : y);
        case MergeCheck::BOTTOMLEFT:
            return GetMapPoint(x - 1, even ? y : y - 1);
        case MergeCheck::BOTTOM:
            return GetMapPoint(x, y - 1);
        case MergeCheck::BOTTOMRIGHT:
            return GetMapPoint(x + 1, even ? y : y - 1);
    }
    return nullptr;
}

// ---- blocks --------------------------------------------------------------------------------------

std::vector<Hexagon*> Map::Blocks() const {
    std::vector<Hexagon*> out;
    out.reserve(kBlockCells);
    for (int i = 0; i <= kLastBlockCell; ++i)
        if (MapPoint* p = mapPoints[static_cast<std::size_t>(i)]; p && p->m_Hexagon)
            out.push_back(p->m_Hexagon);
    return out;
}

bool Map::AllAtRest() const {
    for (int i = 0; i <= kLastBlockCell; ++i) {
        MapPoint* p = mapPoints[static_cast<std::size_t>(i)];
        if (p && p->m_Hexagon && p->m_Hexagon->m_State != HexagonState::NONE) return false;
    }
    return true;
}

// ---- absorbing -----------------------------------------------------------------------------------

const std::array<MergeCheck, 6> Map::kCheckOrder = {MergeCheck::TOPLEFT,  MergeCheck::TOP,
                                                    MergeCheck::TOPRIGHT, MergeCheck::BOTTOMLEFT,
                                                    MergeCheck::BOTTOM,   MergeCheck::BOTTOMRIGHT};
const std::array<MergeCheck, 6> Map::kAbsorbOrder = {MergeCheck::TOP,        MergeCheck::TOPLEFT,
                                                     MergeCheck::TOPRIGHT,   MergeCheck::BOTTOM,
                                                     MergeCheck::BOTTOMLEFT, MergeCheck::BOTTOMRIGHT};

int Map::MatchingNeighbours(int x, int y, int num, std::array<bool, 6>& found) const {
    found.fill(false);
    int count = 0;
    for (MergeCheck d : kCheckOrder) {
        MapPoint* p = Neighbour(x, y, d);
        if (p && p->m_Hexagon && p->m_Hexagon->num == num && p->m_Hexagon->m_State == HexagonState::NONE) {
            found[static_cast<std::size_t>(d)] = true;
            ++count;
        }
    }
    return count;
}

bool Map::SingleMatchAbove(const std::array<bool, 6>& found, int count, MergeCheck& up) {
    auto at = [&](MergeCheck d) { return found[static_cast<std::size_t>(d)]; };
    if (count != 1 || !(at(MergeCheck::TOP) || at(MergeCheck::TOPLEFT) || at(MergeCheck::TOPRIGHT)))
        return false;
    up = at(MergeCheck::TOP)       ? MergeCheck::TOP
         : at(MergeCheck::TOPLEFT) ? MergeCheck::TOPLEFT
                                   : MergeCheck::TOPRIGHT;
    return true;
}

// ---- hanging from the ceiling --------------------------------------------------------------------

namespace {
bool Marked(const MapPoint* p) {
    return p && p->top;
}
bool Holds(const MapPoint* p) {
    return p && p->m_Hexagon;
}
}  // namespace

void Map::CheckTop(int x, int y) {
    MapPoint* c = GetMapPoint(x, y);
    if (!c) return;
    c->top = Holds(c) &&
             (Marked(Neighbour(x, y, MergeCheck::TOPLEFT)) || Marked(Neighbour(x, y, MergeCheck::TOP)) ||
              Marked(Neighbour(x, y, MergeCheck::TOPRIGHT)));
}

// Unlike CheckTop, this leaves a held cell's mark standing when nothing above it is marked, since
// SetRightTop or SetLeftTop may have set it from the side.
void Map::CheckTop2(int x, int y) {
    MapPoint* c = GetMapPoint(x, y);
    if (!c) return;
    if (!Holds(c)) {
        c->top = false;
    } else if (Marked(Neighbour(x, y, MergeCheck::TOPLEFT)) || Marked(Neighbour(x, y, MergeCheck::TOP)) ||
               Marked(Neighbour(x, y, MergeCheck::TOPRIGHT))) {
        c->top = true;
    }
}

void Map::SetRightTop(int x, int y) {
    MapPoint* c = GetMapPoint(x, y);
    if (!Marked(c)) return;
    for (MergeCheck d : {MergeCheck::TOPRIGHT, MergeCheck::BOTTOMRIGHT})
        if (MapPoint* n = Neighbour(x, y, d)) n->top = Holds(n);
}

void Map::SetLeftTop(int x, int y) {
    MapPoint* c = GetMapPoint(x, y);
    if (!Marked(c)) return;
    for (MergeCheck d : {MergeCheck::TOPLEFT, MergeCheck::BOTTOMLEFT})
        if (MapPoint* n = Neighbour(x, y, d)) n->top = Holds(n);
}

void Map::MarkHanging() {
    // From the top down: a block hangs when a marked cell is above it; then three rounds of
    // spreading the marks sideways (a block held by a hanging neighbour hangs too) and down again.
    for (int y = kTopRow; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x)
            if (MapPoint* p = GetMapPoint(x, y)) p->top = false;
    // A row reads the marks of the row above, hence top down. An odd column also reads its
    // neighbours in its own row, and the right one has not been done yet; the rounds below make up
    // for that.
    for (int y = kTopRow; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) CheckTop(x, y);
    for (int pass = 0; pass < 3; ++pass) {
        // Left to right, so one pass can carry a mark over several columns: (0, 3) marks (1, 3),
        // which then marks (2, 3). The rows start at 5 because an upper neighbour of row 6 may be
        // a ceiling cell, which holds no block and would lose its mark.
        for (int x = 0; x <= kWidth - 2; ++x)
            for (int y = kTopRow - 1; y >= 1; --y) SetRightTop(x, y);
        for (int x = kWidth - 1; x >= 1; --x)
            for (int y = kTopRow - 1; y >= 1; --y) SetLeftTop(x, y);
        for (int y = kTopRow; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) CheckTop2(x, y);
    }
}

// Reads the marks, so MarkHanging must have run since the board last changed. Even columns stand
// higher, so within a row the higher blocks come first.
std::vector<Hexagon*> Map::LooseBlocks() const {
    std::vector<Hexagon*> out;
    for (int y = kTopRow; y >= 0; --y)
        for (int x : {0, 2, 4, 1, 3}) {
            MapPoint* p = GetMapPoint(x, y);
            if (Holds(p) && !p->top) out.push_back(p->m_Hexagon);
        }
    return out;
}

MapPoint* Map::RiseTarget(MapPoint* from, float radius) const {
    if (!from) return nullptr;
    // The block's own cell is out of the cast's way while it looks; an upward sweep of its circle
    // meets the board, and a short probe along the contact's normal finds the free cell there.
    from->gameObject()->SetLayer(kLayerRay2);
    PhysicsWorld2D& world = engine().physics();
    const Vec3 p = from->m_Hexagon ? from->m_Hexagon->transform().position() : from->transform().position();
    const Vec2 origin{p.x, p.y + radius};
    RaycastHit2D hit = world.CircleCast(origin, radius, {0, 1}, 10, 1u << kLayerRay);
    MapPoint* t = nullptr;
    if (hit) {
        const Vec3 hp = hit.transform()->position();
        // The normal points back from the cell that was hit, so the probe looks for a free cell on
        // the side the block came from. The block's own cell is on the same layer for now, and
        // finding it means the block is already in place.
        RaycastHit2D probe = world.Raycast({hp.x, hp.y}, hit.normal, 1, 1u << kLayerRay2);
        if (probe) t = probe.gameObject()->GetComponent<MapPoint>();
    }
    // Put back whatever the casts found, so the cell counts as occupied again if the block stays;
    // FindTop frees it when the block leaves.
    from->gameObject()->SetLayer(kLayerRay);
    if (!t || t == from || t->m_Hexagon) return nullptr;
    return t;
}

// ---- a lost game's line --------------------------------------------------------------------------

MapPoint* Map::BreakLineStart() const {
    // Odd columns come first because they stand half a row lower.
    for (int y = 0; y <= kTopRow - 1; ++y)
        for (int x : {1, 3, 0, 2, 4})
            if (MapPoint* p = GetMapPoint(x, y); Holds(p)) return p;
    return nullptr;
}

std::vector<MapPoint*> Map::BreakLineCells(int x, int y) const {
    // Indexed by the starting column, with -1 as padding: a break from column 1 takes columns 1
    // and 3. The cells listed may hold no block, and a row off the board gives null entries.
    static constexpr int kColumns[kWidth][3] = {{0, 2, 4}, {1, 3, -1}, {2, 4, -1}, {3, -1, -1}, {4, -1, -1}};
    std::vector<MapPoint*> out;
    if (x < 0 || x >= kWidth) return out;
    for (int c : kColumns[x])
        if (c >= 0) out.push_back(GetMapPoint(c, y));
    return out;
}

}  // namespace numivo
