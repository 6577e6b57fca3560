// Trigger contacts (see physics2d.h): which trigger zones overlap which colliders after a step, and
// their enter, stay and exit calls in order. Colliders are filed in a grid of square cells (about
// one block each, the world's contactCellSize) and a step tests only the colliders that moved,
// changed, came or went since the last one, against those filed in the cells they touch.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/physics2d_detail.h"

namespace numivo {

using physics_detail::BoundsOverlap;
using physics_detail::Finite;
using physics_detail::ShapesOverlap;

namespace {

// A collider spanning more cells than this is paired with everything instead.
constexpr double kMostCells = 64;
constexpr std::size_t kFirstCellSlots = 256;
// Cells are never emptied out of the table while they are few; past this many the empty ones go.
constexpr std::size_t kMostCellsKept = 4096;

std::size_t CellHash(int x, int y) {
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool ContactBefore(std::uint64_t sa, std::uint64_t sb, std::uint64_t ta, std::uint64_t tb) {
    return sa != ta ? sa < ta : sb < tb;
}

}  // namespace

void PhysicsWorld2D::UpdateContacts() {
    overlaps_.clear();
    bool anyTrigger = false;
    for (const Collider2D* c : colliders_)
        if (c->isTrigger && c->isActiveAndEnabled()) {
            anyTrigger = true;
            break;
        }
    if (!anyTrigger) {
        UnfileAll();  // nothing pairs: all that overlapped ends
    } else {
        // A new cell size files every collider again.
        const bool refile = GridCellSize() != filedCellSize_;
        filedCellSize_ = GridCellSize();
        // Who moved, changed, came or went since the last step, filed again where they are now.
        // The shapes are made in serial order, as every collider's was before the grid.
        changed_.clear();
        for (Collider2D* c : colliders_) {
            Collider2D::ContactState& st = c->contact_;
            const bool live =
                c->isActiveAndEnabled() && c->CurrentShape().kind != ColliderShape2D::Kind::None;
            st.changed =
                live != st.filed ||
                (live && (refile || c->isTrigger != st.trigger || c->shapeChanges_ != st.shapeChanges));
            if (!st.changed) continue;
            st.trigger = c->isTrigger;
            st.shapeChanges = c->shapeChanges_;
            changed_.push_back(c);
            // A collider that moved within its cells (the board sinking a little) stays filed.
            const Cells cells = live ? CellsOf(c->CurrentBounds()) : Cells{};
            if (live && st.filed && cells == st.cells) continue;
            Unfile(c);
            if (live) File(c, cells);
        }
        // A pair of which neither side changed overlaps as it did.
        for (const Contact& c : contacts_)
            if (!c.a->contact_.changed && !c.b->contact_.changed) overlaps_.push_back(c);
        // The changed ones against what is filed near them, merged in (sa, sb) order.
        fresh_.clear();
        for (Collider2D* c : changed_)
            if (c->contact_.filed) PairChanged(c);
        if (!fresh_.empty()) {
            auto before = [](const Contact& x, const Contact& y) {
                return ContactBefore(x.sa, x.sb, y.sa, y.sb);
            };
            std::sort(fresh_.begin(), fresh_.end(), before);
            merged_.clear();
            std::merge(overlaps_.begin(), overlaps_.end(), fresh_.begin(), fresh_.end(),
                       std::back_inserter(merged_), before);
            overlaps_.swap(merged_);
        }
    }
    // Old contacts against new overlaps: both → stay, new only → enter, old only → exit.
    events_.clear();
    std::size_t i = 0, j = 0;
    while (i < contacts_.size() || j < overlaps_.size()) {
        bool oldFirst = j == overlaps_.size() ||
                        (i < contacts_.size() &&
                         (contacts_[i].sa != overlaps_[j].sa ? contacts_[i].sa < overlaps_[j].sa
                                                             : contacts_[i].sb < overlaps_[j].sb));
        bool same = i < contacts_.size() && j < overlaps_.size() && contacts_[i].sa == overlaps_[j].sa &&
                    contacts_[i].sb == overlaps_[j].sb;
        if (same) {
            overlaps_[j].enteredA = contacts_[i].enteredA;
            overlaps_[j].enteredB = contacts_[i].enteredB;
            events_.push_back({Phase::Stay, overlaps_[j]});
            ++i;
            ++j;
        } else if (oldFirst) {
            events_.push_back({Phase::Exit, contacts_[i++]});
        } else {
            events_.push_back({Phase::Enter, overlaps_[j++]});
        }
    }
    contacts_.swap(overlaps_);
}

// ---- the grid of trigger contacts -------------------------------------------------------------

float PhysicsWorld2D::GridCellSize() {
    if (contactCellSize > 0 && Finite(contactCellSize)) return contactCellSize;
    LogWarning("Physics2D: contactCellSize must be a positive number; 1 is used");
    contactCellSize = 1;
    return 1;
}

PhysicsWorld2D::Cells PhysicsWorld2D::CellsOf(const Bounds2D& b) const {
    const double size = filedCellSize_;
    const double x0 = std::floor(b.min.x / size), y0 = std::floor(b.min.y / size);
    const double x1 = std::floor(b.max.x / size), y1 = std::floor(b.max.y / size);
    // Infinite bounds, cells beyond counting and very large shapes are paired with everything.
    if (!((x1 - x0 + 1) * (y1 - y0 + 1) <= kMostCells) ||
        !(std::fabs(x0) < 1e9 && std::fabs(x1) < 1e9 && std::fabs(y0) < 1e9 && std::fabs(y1) < 1e9))
        return {true, 0, 0, 0, 0};
    return {false, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

void PhysicsWorld2D::File(Collider2D* c, const Cells& cells) {
    Collider2D::ContactState& st = c->contact_;
    st.filed = true;
    anyFiled_ = true;
    st.cells = cells;
    if (cells.large) {
        large_.push_back(c);
        return;
    }
    for (int y = cells.y0; y <= cells.y1; ++y)
        for (int x = cells.x0; x <= cells.x1; ++x) CellAt(x, y).members.push_back(c);
}

void PhysicsWorld2D::Unfile(Collider2D* c) {
    Collider2D::ContactState& st = c->contact_;
    if (!st.filed) return;
    st.filed = false;
    auto drop = [c](std::vector<Collider2D*>& list) {
        auto it = std::find(list.begin(), list.end(), c);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (st.cells.large) {
        drop(large_);
        return;
    }
    for (int y = st.cells.y0; y <= st.cells.y1; ++y)
        for (int x = st.cells.x0; x <= st.cells.x1; ++x)
            if (GridCell* cell = FindCell(x, y)) drop(cell->members);
}

void PhysicsWorld2D::UnfileAll() {
    if (!anyFiled_) return;
    anyFiled_ = false;
    for (Collider2D* c : colliders_) c->contact_.filed = false;
    for (GridCell& cell : cells_) cell.members.clear();
    large_.clear();
}

PhysicsWorld2D::GridCell* PhysicsWorld2D::FindCell(int x, int y) {
    if (cellSlots_.empty()) return nullptr;
    const std::size_t mask = cellSlots_.size() - 1;
    for (std::size_t i = CellHash(x, y) & mask;; i = (i + 1) & mask) {
        const int index = cellSlots_[i];
        if (index < 0) return nullptr;
        GridCell& cell = cells_[static_cast<std::size_t>(index)];
        if (cell.x == x && cell.y == y) return &cell;
    }
}

PhysicsWorld2D::GridCell& PhysicsWorld2D::CellAt(int x, int y) {
    if (GridCell* cell = FindCell(x, y)) return *cell;
    if (cells_.size() >= kMostCellsKept) {
        // Colliders have wandered far: only the cells that hold one stay.
        cells_.erase(std::remove_if(cells_.begin(), cells_.end(),
                                    [](const GridCell& cell) { return cell.members.empty(); }),
                     cells_.end());
        RehashCells(cellSlots_.size());
    }
    if ((cells_.size() + 1) * 2 > cellSlots_.size())
        RehashCells(std::max(kFirstCellSlots, cellSlots_.size() * 2));
    cells_.push_back({x, y, {}});
    const std::size_t mask = cellSlots_.size() - 1;
    std::size_t i = CellHash(x, y) & mask;
    while (cellSlots_[i] >= 0) i = (i + 1) & mask;
    cellSlots_[i] = static_cast<int>(cells_.size() - 1);
    return cells_.back();
}

void PhysicsWorld2D::RehashCells(std::size_t slots) {
    while (slots < cells_.size() * 2) slots *= 2;
    cellSlots_.assign(slots, -1);
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < cells_.size(); ++k) {
        std::size_t i = CellHash(cells_[k].x, cells_[k].y) & mask;
        while (cellSlots_[i] >= 0) i = (i + 1) & mask;
        cellSlots_[i] = static_cast<int>(k);
    }
}

void PhysicsWorld2D::PairChanged(Collider2D* c) {
    const Collider2D::Cells& cells = c->contact_.cells;
    c->contact_.visit = ++visits_;  // never its own partner
    if (cells.large) {
        for (Collider2D* other : colliders_)
            if (other->contact_.filed) Consider(c, other);
        return;
    }
    for (int y = cells.y0; y <= cells.y1; ++y)
        for (int x = cells.x0; x <= cells.x1; ++x)
            if (GridCell* cell = FindCell(x, y))
                for (Collider2D* other : cell->members) Consider(c, other);
    for (Collider2D* other : large_) Consider(c, other);
}

void PhysicsWorld2D::Consider(Collider2D* c, Collider2D* other) {
    Collider2D::ContactState& ot = other->contact_;
    if (ot.visit == visits_) return;  // met in another cell already
    ot.visit = visits_;
    if (!c->contact_.trigger && !ot.trigger) return;
    // Two changed colliders pair on the visit of the one made first.
    if (ot.changed && other->serial_ < c->serial_) return;
    if (c->gameObject() == other->gameObject()) return;  // an object does not trigger itself
    Collider2D* a = c->serial_ < other->serial_ ? c : other;
    Collider2D* b = a == c ? other : c;
    if (!BoundsOverlap(a->CurrentBounds(), b->CurrentBounds()) || !ShapesOverlap(a->shape_, b->shape_))
        return;
    fresh_.push_back({a, b, a->id(), b->id(), a->serial_, b->serial_, false, false});
}

PhysicsWorld2D::Contact* PhysicsWorld2D::FindContact(std::uint64_t sa, std::uint64_t sb) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::pair{sa, sb},
                               [](const Contact& c, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                   return c.sa != key.first ? c.sa < key.first : c.sb < key.second;
                               });
    return it != contacts_.end() && it->sa == sa && it->sb == sb ? &*it : nullptr;
}

void PhysicsWorld2D::DeliverEvents() {
    // Callbacks may move, deactivate or destroy anything: each side is checked again just before
    // it is called, and a contact that was dropped meanwhile (a collider destroyed) is skipped.
    for (std::size_t k = 0; k < events_.size(); ++k) {
        const Phase phase = events_[k].phase;
        const Contact c = events_[k].contact;
        if (phase == Phase::Exit) {
            if (c.enteredA && Alive(c.a, c.ida)) Notify(c.a, c.b, phase);
            if (c.enteredB && Alive(c.b, c.idb)) Notify(c.b, c.a, phase);
            continue;
        }
        Contact* live = FindContact(c.sa, c.sb);
        if (!live) continue;
        if (phase == Phase::Enter) live->enteredA = true;
        Notify(c.a, c.b, phase);
        live = FindContact(c.sa, c.sb);
        if (!live) continue;
        if (phase == Phase::Enter) live->enteredB = true;
        Notify(c.b, c.a, phase);
    }
    events_.clear();
}

void PhysicsWorld2D::SendExitsOfDestroyed() {
    for (std::size_t i = 0; i < departures_.size(); ++i) {
        Departure d = departures_[i];
        if (Alive(d.survivor, d.survivorId)) Notify(d.survivor, d.departed, Phase::Exit);
    }
    departures_.clear();
}

void PhysicsWorld2D::Notify(Collider2D* self, Collider2D* other, Phase phase) {
    // Enter and stay go to the enabled components; exit to all of them, so that whatever a
    // component began on enter it can end, even after it or its object was switched off.
    GameObject* go = self->gameObject();
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        if (go->destroyed()) return;
        Component* c = go->components()[i].get();
        switch (phase) {
            case Phase::Enter:
                if (c->isActiveAndEnabled()) c->OnTriggerEnter2D(other);
                break;
            case Phase::Stay:
                if (c->isActiveAndEnabled()) c->OnTriggerStay2D(other);
                break;
            case Phase::Exit:
                c->OnTriggerExit2D(other);
                break;
        }
    }
}

}  // namespace numivo
