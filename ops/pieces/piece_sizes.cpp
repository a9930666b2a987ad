#include "ops/pieces/piece_sizes.h"

namespace tavrin {

PieceSizes PieceSizes::OfSize(std::int64_t fileSize, std::int64_t pieceSize) {
    return {fileSize / pieceSize + 1, pieceSize, 0, fileSize % pieceSize};
}

PieceSizes PieceSizes::InNumber(std::int64_t fileSize, std::int64_t count) {
    // The remainder, fewer bytes than pieces, goes one byte each to the first pieces.
    const std::int64_t size = fileSize / count;
    return {count, size, fileSize % count, size};
}

std::int64_t PieceSizes::SizeOf(std::int64_t k) const {
    if (k == count_) return last_;
    return k <= longer_ ? size_ + 1 : size_;
}

}  // namespace tavrin
