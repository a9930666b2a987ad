// One line on a terminal that shows how far an operation has come, redrawn
// in place: percent, bytes done of total, speed and time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin {

// The line's text after seconds spent on done bytes of total, for example
// " 42%  430.5 MB of 1 GB  215.25 MB/s  0:02 left". Speed and time left
// are left out until there is a measurable time to go by. A total below 0
// is not known (a stream): "430.5 MB  215.25 MB/s". A stage after the
// input's opens the line with its name: "recovery data:  42%  ...".
std::string ProgressLineText(std::int64_t done, std::int64_t total, double seconds,
                             const std::string& stage = {});

class ProgressLine {
  public:
    // The clock starts now. The stream should be a terminal.
    explicit ProgressLine(std::FILE* stream);

    // After a chunk of work. Redraws at most ten times a second, so that
    // small chunks cost the terminal nothing, and always at the end.
    void Update(std::int64_t done, std::int64_t total);

    // Blanks the line and puts the cursor at its start, so that other
    // output starts on a clean line; the next Update draws again at once.
    void Clear();

    // The updates that follow are of a stage of their own, named on the
    // line, with a clock of its own.
    void BeginStage(const std::string& name);

    // Leaves the line as it stands and moves to the next one, so that it
    // stays to be seen (after Ctrl+C: how far the operation came).
    void Keep();

  private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    std::string stage_;
    bool drawn_ = false;     // something drawn since the start or the last Clear
    std::size_t shown_ = 0;  // characters of the line now on screen
};

}  // namespace tavrin
