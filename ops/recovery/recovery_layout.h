// How a split's recovery data is cut: the block size, how many recovery
// blocks, and what they can rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin {

// The memory the making or use of recovery data may take by default.
inline constexpr std::size_t kDefaultRecoveryMemory = std::size_t{256} << 20;

struct RecoveryLayout {
    std::int64_t blockSize = 0;
    std::uint32_t inputBlocks = 0;     // over all non-empty pieces
    std::uint32_t recoveryBlocks = 0;  // the percentage of inputBlocks, rounded up
    std::uint32_t blocksPerPiece = 0;  // of the largest piece
    // How many whole lost pieces the recovery blocks can rebuild.
    std::uint32_t piecesRebuildable = 0;
};

// The layout for pieces of these sizes (in order; empty ones carry no
// blocks) with recovery data of percent (1 to 100) of their size. Throws
// OperationError when no layout fits: no non-empty piece, too many pieces
// for the format's 32,768 blocks, or pieces too small to hold a block and
// the packets that describe the set (each recovery file must be no larger
// than a piece).
RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes, int percent);
// The same for count pieces whose sizes sizeOf(k) gives (k from 1 to
// count), refusing too many pieces before asking for any size.
RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    int percent);

// Whole pieces of pieceSize bytes that recoveryBlocks blocks of blockSize can rebuild.
std::uint32_t PiecesRebuildable(std::uint32_t recoveryBlocks, std::int64_t blockSize,
                                std::int64_t pieceSize);

// The bytes of the packets that describe a set of these files beside the
// recovery blocks: every recovery file carries them once. nameBytes is the
// sum of the files' name lengths.
std::int64_t DescriptionBytes(std::size_t files, std::int64_t totalNameBytes,
                              std::uint64_t inputBlocks);
// The bytes one recovery block takes in a recovery file.
std::int64_t RecoveryPacketBytes(std::int64_t blockSize);

}  // namespace tavrin
