// How a split by size cuts its input: how many pieces, and how long each is.
#pragma once

#include <cstdint>

namespace tavrin {

class PieceSizes {
  public:
    // Pieces of pieceSize bytes (at least 1); the last holds the rest and is
    // empty when pieceSize divides fileSize.
    static PieceSizes OfSize(std::int64_t fileSize, std::int64_t pieceSize);
    // count pieces (at least 1) whose sizes differ by at most one byte, the
    // first ones the longer; none empty while count is not above fileSize.
    static PieceSizes InNumber(std::int64_t fileSize, std::int64_t count);

    std::int64_t Count() const { return count_; }
    // Piece k's size, k from 1 to Count().
    std::int64_t SizeOf(std::int64_t k) const;

  private:
    PieceSizes(std::int64_t count, std::int64_t size, std::int64_t longer, std::int64_t last)
        : count_(count), size_(size), longer_(longer), last_(last) {}

    std::int64_t count_;
    std::int64_t size_;    // of every piece but the longer ones and the last
    std::int64_t longer_;  // the first this many pieces are one byte longer
    std::int64_t last_;    // the last piece's size
};

}  // namespace tavrin
