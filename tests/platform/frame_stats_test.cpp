// The per-second frame statistics line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_stats.h"

using numivo::FrameStats;

// Feeds a running clock and processor time to the statistics frame by frame and checks the JSON
// line that comes out when a second is complete. The line appears only on the call that reaches
// the next second.
TEST(FrameStats, OneLinePerSecondWithTheIntervalsSpreadAndTheProcessorTime) {
    FrameStats stats;
    std::string line;
    std::vector<std::string> lines;
    double now = 0, cpu = 0;
    // Two seconds: 59 frames of 16 ms and one of 40 ms, the process busy a tenth of the time.
    for (int second = 0; second < 2; ++second)
        for (int i = 0; i < 61; ++i) {
            if (stats.Frame(now, cpu, line)) lines.push_back(line);
            // Sixty intervals of 16 ms and one of 40 ms make 1000 ms, so 61 frames fill a second.
            const double interval = i == 30 ? 0.040 : 0.016;
            now += interval;
            cpu += interval / 10;
        }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "{\"second\":1,\"frames\":61,\"fps\":61.00,\"p50_ms\":16.00,\"p99_ms\":40.00,\"max_ms\":40.00,"
              "\"cpu_ms\":100.0}");
    ASSERT_TRUE(stats.Frame(now, cpu, line)) << "the second second is complete";
    EXPECT_EQ(line.rfind("{\"second\":2,\"frames\":61,", 0), 0u) << line;
    EXPECT_FALSE(stats.Frame(now + 0.5, cpu, line)) << "mid-second: nothing yet";
    stats.SetRenderer("soft\"ware\n");
    ASSERT_TRUE(stats.Frame(now + 1.0, cpu, line));
    // The tail is 23 characters long; the quote and line feed in the name are dropped.
    EXPECT_EQ(line.substr(line.size() - 23), ",\"renderer\":\"software\"}") << line;
}
