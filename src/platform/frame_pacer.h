// When the next frame is due, so that frames come at a steady rate: each frame's deadline is the
// last one's plus the period (not "now plus what is left of this frame", which drifts by the
// rounding of every wait), and a frame that comes in late by more than a whole period starts the
// schedule again from now instead of rushing to catch up. Pure arithmetic on seconds of a steady
// clock, so the desktop loop and the tests share it.
//
// Depends on nothing.
#pragma once

namespace numivo {

class FramePacer {
public:
    explicit FramePacer(double periodSeconds) : period_(periodSeconds) {}

    // Called as a frame ends, at `now`: when the next frame should start (never before now).
    double NextDeadline(double now) {
        double next = deadline_ + period_;
        // The first frame, or behind the schedule by more than a frame: a fresh start from now.
        if (!started_ || now - next > period_) next = now + period_;
        started_ = true;
        deadline_ = next;
        // A little late: the next frame starts at once, and the beat stays.
        return next > now ? next : now;
    }

private:
    double period_;
    double deadline_ = 0;
    bool started_ = false;
};

}  // namespace numivo
