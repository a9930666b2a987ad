#include "ops/base/progress.h"

#include <algorithm>
#include <cmath>

#include "ops/base/operation_error.h"

namespace tavrin {

int RoundHalfEven(double value) {
    // The default floating-point rounding mode is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

int PercentOf(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return 100;
    // In integers: 23 / 40 is 57.5 exactly, while the nearest double of
    // 23.0 / 40 * 100 lies just below it. 128 bits hold part * 100 for any size.
    const auto scaled = static_cast<__int128>(part) * 100;
    auto quotient = static_cast<std::int64_t>(scaled / whole);
    const auto twiceRest = (scaled % whole) * 2;
    if (twiceRest > whole || (twiceRest == whole && quotient % 2 != 0)) ++quotient;
    return static_cast<int>(quotient);
}

void ByteCounter::CheckStop() {
    if (sink_.StopRequested()) throw OperationStopped();
}

void ByteCounter::Advance(std::int64_t bytes) {
    done_ += bytes;
    sink_.BytesDone(done_, total_);
}

std::int64_t ProgressPart::Scaled(std::int64_t part, std::int64_t of) const {
    if (of <= 0) return offset_ + length_;
    return offset_ + static_cast<std::int64_t>(static_cast<__int128>(length_) * part / of);
}

void ProgressPart::SetPosition(int position) {
    // In hundredths of the whole's count, so that a small part keeps its steps.
    whole_.SetPosition(
        PercentOf(std::min(offset_ * 100 + length_ * position, total_ * 100), total_ * 100));
}

void ProgressPart::BytesDone(std::int64_t done, std::int64_t total) {
    whole_.BytesDone(std::min(Scaled(std::min(done, total), total), total_), total_);
}

void ProgressTracker::Set(int position) {
    if (position == last_) return;
    last_ = position;
    sink_.SetPosition(position);
}

}  // namespace tavrin
