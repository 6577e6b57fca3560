// The bookkeeping of the software path's retained frames (see render_retained.h).
#include "platform/render_retained.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sprite.h"

namespace numivo {

void RetainedFrames::Trace::Float(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
}

void RetainedFrames::Trace::Bytes(const char* p, std::size_t n) {
    Word(n);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, 8);
        Word(v);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, p, n);
    Word(rest);
}

void RetainedFrames::Trace::Cover(int x0, int y0, int x1, int y1) {
    const Box more{x0, y0, x1, y1};
    if (more.Empty()) return;
    box = covered ? box.Join(more) : more;
    covered = true;
}

std::uint64_t RetainedFrames::Mix(std::initializer_list<std::uint64_t> words) {
    Trace h;
    for (std::uint64_t w : words) h.Word(w);
    return h.hash;
}

void RetainedFrames::Forget() {
    known_ = false;
    last_.clear();
    lastBoxes_.clear();
    age_.clear();
    snapshotEnd_ = 0;
}

const RetainedFrames::Plan& RetainedFrames::Next(std::uint64_t setting,
                                                 const std::vector<std::uint64_t>& fingerprints,
                                                 const std::vector<Box>& boxes, long long outputArea) {
    if (!known_ || setting != setting_) Forget();
    setting_ = setting;
    const bool lastKnown = known_;

    const std::vector<std::uint64_t>& now = fingerprints;
    std::size_t same = 0;
    while (same < now.size() && same < last_.size() && now[same] == last_[same]) ++same;

    plan_.identical = lastKnown && same == now.size() && same == last_.size();
    plan_.rebuild = false;
    plan_.repaint.clear();
    age_.resize(now.size(), 0);
    for (std::size_t i = 0; i < age_.size(); ++i) age_[i] = i < same ? age_[i] + 1 : 0;

    // The snapshot must be a prefix of this frame; it grows over what has settled.
    if (snapshotEnd_ > same) snapshotEnd_ = 0;
    std::size_t settled = 0;
    while (settled < age_.size() && age_[settled] >= kSettleFrames) ++settled;
    plan_.extendFrom = plan_.snapshotEnd = snapshotEnd_;
    if (!plan_.identical) {
        if (settled > snapshotEnd_) {
            plan_.rebuild = snapshotEnd_ == 0;
            plan_.snapshotEnd = snapshotEnd_ = settled;
        }
        if (lastKnown && snapshotEnd_ > 0) FindRepaint(now, boxes, outputArea);
    }
    last_.assign(now.begin(), now.end());
    lastBoxes_.assign(boxes.begin(), boxes.end());
    known_ = true;
    return plan_;
}

// The commands after the snapshot, this frame's against the last's, matched in order; what has no
// match changed, and the boxes of those (old and new) are what must be repainted.
void RetainedFrames::FindRepaint(const std::vector<std::uint64_t>& now, const std::vector<Box>& boxes,
                                 long long outputArea) {
    std::size_t i = snapshotEnd_, j = snapshotEnd_;  // the last frame's, this frame's
    const std::size_t oldEnd = last_.size(), newEnd = now.size();
    while (i < oldEnd || j < newEnd) {
        if (i < oldEnd && j < newEnd && last_[i] == now[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearest match ahead: old ones gone before it, or new ones come.
        std::size_t gone = kLookAhead + 1, come = kLookAhead + 1;
        for (std::size_t k = 1; k <= kLookAhead && j < newEnd && i + k < oldEnd; ++k)
            if (last_[i + k] == now[j]) {
                gone = k;
                break;
            }
        for (std::size_t k = 1; k <= kLookAhead && i < oldEnd && j + k < newEnd; ++k)
            if (now[j + k] == last_[i]) {
                come = k;
                break;
            }
        if (gone <= kLookAhead && gone <= come) {
            for (std::size_t k = 0; k < gone; ++k) AddChanged(lastBoxes_[i + k]);
            i += gone;
        } else if (come <= kLookAhead) {
            for (std::size_t k = 0; k < come; ++k) AddChanged(boxes[j + k]);
            j += come;
        } else {
            if (i < oldEnd) AddChanged(lastBoxes_[i++]);
            if (j < newEnd) AddChanged(boxes[j++]);
        }
    }
    long long area = 0;
    for (const Box& b : plan_.repaint) area += b.Area();
    if (static_cast<double>(area) > kMaxRepaintShare * static_cast<double>(outputArea) ||
        plan_.repaint.empty())
        plan_.repaint.clear();
}

// Boxes that touch are joined, so the repainted boxes never overlap; past the limit the boxes
// whose joining adds least are joined.
void RetainedFrames::AddChanged(const Box& box) {
    if (box.Empty()) return;
    Box grown = box;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t k = 0; k < plan_.repaint.size(); ++k) {
            const Box& b = plan_.repaint[k];
            if (!b.Touches(grown)) continue;
            grown = grown.Join(b);
            plan_.repaint.erase(plan_.repaint.begin() + static_cast<std::ptrdiff_t>(k));
            joined = true;
            break;
        }
    }
    plan_.repaint.push_back(grown);
    if (plan_.repaint.size() <= kMaxRepaintBoxes) return;
    // Too many: join the pair that grows least, and go round again for what that touches.
    std::size_t bestA = 0, bestB = 1;
    long long bestCost = -1;
    for (std::size_t a = 0; a < plan_.repaint.size(); ++a)
        for (std::size_t b = a + 1; b < plan_.repaint.size(); ++b) {
            const Box& p = plan_.repaint[a];
            const Box& q = plan_.repaint[b];
            const long long cost = p.Join(q).Area() - p.Area() - q.Area();
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestA = a;
                bestB = b;
            }
        }
    const Box p = plan_.repaint[bestA], q = plan_.repaint[bestB];
    plan_.repaint.erase(plan_.repaint.begin() + static_cast<std::ptrdiff_t>(bestB));
    plan_.repaint.erase(plan_.repaint.begin() + static_cast<std::ptrdiff_t>(bestA));
    AddChanged(p.Join(q));
}

}  // namespace numivo
