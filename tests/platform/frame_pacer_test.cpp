// The frame pacer: a steady rate whatever each frame costs, and a fresh start after a stall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/frame_pacer.h"

using numivo::FramePacer;

TEST(FramePacer, FramesComeAtTheRateWhateverEachCostsAndAStallDoesNotRush) {
    const double period = 1.0 / 60.0;
    FramePacer pacer(period);
    // Frames costing between 2 and 12 ms, the loop waking 0.3 ms late from every sleep (a timer's
    // slack): 600 frames take ten seconds, not the 9.8 s a wait rounded down to whole milliseconds
    // gives.
    double now = 0, first = 0;
    for (int i = 0; i < 600; ++i) {
        const double cost = 0.002 + 0.010 * std::fmod(i * 0.37, 1.0);
        now += cost;
        const double due = pacer.NextDeadline(now);
        EXPECT_GE(due, now);
        if (i == 0) first = due;
        now = due + 0.0003;
    }
    EXPECT_NEAR(now - first, 599 * period, 0.001);

    // A stall of half a second: the next frame is one period after it, not a burst of thirty.
    now += 0.5;
    const double after = pacer.NextDeadline(now);
    EXPECT_NEAR(after - now, period, 1e-9);
    // A frame late by less than a period starts at once, and the schedule keeps its beat.
    EXPECT_NEAR(pacer.NextDeadline(after + period * 1.2), after + period * 1.2, 1e-9);
    EXPECT_NEAR(pacer.NextDeadline(after + period * 1.5), after + period * 2, 1e-9);
}
