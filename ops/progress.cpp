/*
 * Turns a part and a whole into a percent rounded half to even, and forwards progress to a sink:
 * ByteCounter keeps a running byte total, and ProgressTracker skips repeated positions.
 */
#include "progress.h"

#include <cmath>

#include "file_errors.h"

namespace tavrin {

int RoundHalfEven(double value) {
    // The default floating-point rounding mode is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

int PercentOf(std::int64_t part, std::int64_t whole) {
    // 3 of 8 gives 37.5, which rounds to 38; 1 of 8 gives 12.5, which rounds to 12.
    if (whole == 0) return 100;
    return RoundHalfEven(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

void ByteCounter::CheckStop() {
    if (sink_.StopRequested()) throw OperationStopped();
}

void ByteCounter::Advance(std::int64_t bytes) {
    done_ += bytes;
    sink_.BytesDone(done_, total_);
}

void ProgressTracker::Set(int position) {
    if (position == last_) return;
    last_ = position;
    sink_.SetPosition(position);
}

}  // namespace tavrin
