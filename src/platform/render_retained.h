// Frames drawn on the processor keep what did not change. The renderer's software path remembers
// each command of the last frame (a fingerprint and the box of output pixels it can touch) and:
//  - holds a snapshot of the output after the longest run of leading commands that has stayed
//    the same (the backdrop, the board at rest, a dialog's panel), so a frame starts from the
//    snapshot and draws only the commands after it;
//  - where only a few small things changed (motes drifting over the title, a blinking cursor),
//    repaints just the boxes they cover, old and new: each box starts from the snapshot and every
//    command that touches it is drawn again, in order;
//  - draws nothing at all for a frame that is the same as the last.
// Each way gives the very pixels of a whole redraw: the snapshot is exactly what its commands
// drew, a repainted box holds everything that covers it, and outside the boxes the same commands
// cover every pixel in the same order as before.
//
// This is the bookkeeping (which commands match, what the snapshot covers, what to repaint); the
// renderer traces its commands (what each would send to SDL: the rectangles after rounding, so a
// board sinking by less than a pixel a frame is the same frame until it has moved one) and owns
// the pixels. No SDL here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace numivo {

class RetainedFrames {
public:
    // A box of output pixels, [x0, x1) x [y0, y1); empty when x1 <= x0 or y1 <= y0.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
        bool Touches(const Box& o) const {
            return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
        // The smallest box holding both (an empty one holds nothing), and the part they share.
        Box Join(const Box& o) const {
            if (Empty()) return o;
            if (o.Empty()) return *this;
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
        Box Meet(const Box& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
    };

    // A leading command joins the snapshot once it has stayed the same this many frames in a row
    // (half a second), so something that changes now and then (the launcher's block, a counter)
    // does not keep the snapshot to be made again from the backdrop up.
    static constexpr std::uint32_t kSettleFrames = 30;
    // Repainting boxes pays while they are few and cover little of the output.
    static constexpr std::size_t kMaxRepaintBoxes = 12;
    static constexpr double kMaxRepaintShare = 0.4;
    // How far ahead a changed command is looked for among the other frame's (a mote born or gone).
    static constexpr std::size_t kLookAhead = 24;

    struct Plan {
        bool identical = false;       // the output already shows this frame: draw nothing
        bool rebuild = false;         // draw the snapshot afresh: backdrop, then [0, snapshotEnd)
        std::size_t extendFrom = 0;   // else draw [extendFrom, snapshotEnd) onto the snapshot
        std::size_t snapshotEnd = 0;  // 0: no snapshot, the frame starts from the backdrop
        // Only these boxes of the output change: each starts from the snapshot and takes every
        // command from snapshotEnd on that touches it. Empty: the whole output starts from the
        // snapshot (or the backdrop) and takes every command from snapshotEnd on.
        std::vector<Box> repaint;
    };

    // What one command sends to the renderer, summed up while it is traced instead of drawn: a
    // fingerprint of the calls (pictures, rectangles, colours, coordinates) and the box of the
    // pixels they can touch.
    struct Trace {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull;
        Box box;
        bool covered = false;
        void Word(std::uint64_t v) {
            hash ^= v + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
            hash *= 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        void Float(float f);
        void Bytes(const char* p, std::size_t n);
        void Ints(int a, int b, int c, int d) {
            Word((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                 static_cast<std::uint32_t>(b));
            Word((static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32) |
                 static_cast<std::uint32_t>(d));
        }
        void Cover(int x0, int y0, int x1, int y1);
    };

    // One frame: `setting` sums up everything outside the commands that shapes the pixels (the
    // output's size, the view, the background, the surround); a change of it starts afresh.
    // fingerprints[i] and boxes[i] are command i's (from its trace); `outputArea` is the output's
    // size in pixels.
    const Plan& Next(std::uint64_t setting, const std::vector<std::uint64_t>& fingerprints,
                     const std::vector<Box>& boxes, long long outputArea);

    // What the output or the snapshot held is gone (a new output, a lost snapshot, a failed
    // draw): the next frame is drawn whole.
    void Forget();

    // A fingerprint of a few numbers (a frame's setting).
    static std::uint64_t Mix(std::initializer_list<std::uint64_t> words);

private:
    void FindRepaint(const std::vector<std::uint64_t>& now, const std::vector<Box>& boxes,
                     long long outputArea);
    void AddChanged(const Box& box);

    Plan plan_;
    std::uint64_t setting_ = 0;
    bool known_ = false;  // the output holds the last frame drawn
    std::vector<std::uint64_t> last_;
    std::vector<Box> lastBoxes_;
    std::vector<std::uint32_t> age_;  // frames command i and all before it have stayed the same
    std::size_t snapshotEnd_ = 0;
};

}  // namespace numivo
