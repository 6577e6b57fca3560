// The frame statistics a player's bug report can carry: told the moment each frame begins and the
// process's processor time so far, it makes one line per second of wall time, as JSON:
//   {"second":3,"frames":61,"fps":60.01,"p50_ms":16.67,"p99_ms":16.98,"max_ms":17.02,"cpu_ms":141.2}
// (the frames that began in it, the rate over its exact length, the frame intervals' median, 99th
// percentile and longest, and the processor time the process used meanwhile), and the renderer's
// name when it is told one (`,"renderer":"software"` before the closing brace). Its buffer is kept, so a
// steady second allocates nothing but its line.
//
// Depends on nothing but the standard library.
#pragma once

#include <string>
#include <vector>

namespace numivo {

class FrameStats {
public:
    // A frame begins at `now` (seconds of a steady clock) with `cpuSeconds` of processor time used
    // so far; returns true and sets `line` when a second has been completed.
    bool Frame(double now, double cpuSeconds, std::string& line);
    // The renderer the lines name (letters, digits, '-' and '_' kept; empty: none).
    void SetRenderer(const std::string& name);

private:
    std::vector<double> intervals_;
    std::vector<double> sorted_;
    double last_ = 0, secondStart_ = 0, cpuAtStart_ = 0;
    bool started_ = false;
    int second_ = 0;
    std::string renderer_;
};

}  // namespace numivo
