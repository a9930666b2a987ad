#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(ProgressLineTest, TextShowsPercentBytesSpeedAndTimeLeft) {
    constexpr std::int64_t kMiB = 1048576;
    const struct {
        std::int64_t done;
        std::int64_t total;
        double seconds;
        const char* text;
        const char* stage = "";
    } cases[] = {
        // No speed before a measurable time, nor before any byte. Sizes as the
        // window shows them: the largest unit exceeded.
        {0, 100 * kMiB, 0.0, "  0%  0 bytes of 100 MB"},
        {10 * kMiB, 100 * kMiB, 0.1, " 10%  10 MB of 100 MB"},
        {0, 100 * kMiB, 5.0, "  0%  0 bytes of 100 MB"},
        {10 * kMiB, 100 * kMiB, 1.0, " 10%  10 MB of 100 MB  10 MB/s  0:09 left"},
        // Percent goes down, not up, so that 100 % means done.
        {999, 1000, 1.0, " 99%  999 bytes of 1000 bytes  999 bytes/s  0:00 left"},
        {kMiB, 4096 * kMiB, 1.0, "  0%  1024 KB of 4 GB  1024 KB/s  1:08:15 left"},
        {100 * kMiB, 100 * kMiB, 4.0, "100%  100 MB of 100 MB  25 MB/s"},
        // Nothing to do counts as all done; more than expected stays at 100 %.
        {0, 0, 1.0, "100%  0 bytes of 0 bytes"},
        {2000, 1000, 1.0, "100%  1.95 KB of 1000 bytes  1.95 KB/s"},
        // No total (standard input): what came, and how fast.
        {0, -1, 0.0, "0 bytes"},
        {10 * kMiB, -1, 0.1, "10 MB"},
        {10 * kMiB, -1, 2.0, "10 MB  5 MB/s"},
        // A stage after the input's, named first, counts its own total.
        {30 * kMiB, 120 * kMiB, 3.0, "recovery data:  25%  30 MB of 120 MB  10 MB/s  0:09 left",
         "recovery data"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressLineText(c.done, c.total, c.seconds, c.stage), c.text);
    }
}

}  // namespace
}  // namespace tavrin
