#include "ops/recovery/recovery_layout.h"

#include <algorithm>

#include "ops/files/file_errors.h"
#include "ops/recovery/galois16.h"
#include "ops/recovery/packets.h"

namespace tavrin {
namespace {

// The rule, and why:
// - Making recovery data costs the input size times the number of recovery
//   blocks, and the number of recovery blocks is the percentage of the
//   input blocks. About 256 input blocks in all keeps that at about 26
//   block sums per input byte for 10 %, a few seconds per GiB, while a
//   damaged piece still costs only the few blocks around the damage, not
//   the whole piece.
// - At least 2 blocks a piece: a recovery file, which holds whole blocks and
//   the set's description, must not be larger than a piece.
// - Blocks of at most 32 MiB, so that a few of them and the recovery blocks
//   of a pass fit the memory budget together.
// - A piece is a whole number of blocks when a block size that is a
//   multiple of 4 divides it within twice the blocks aimed at; a lost piece
//   then costs exactly its own blocks.
// - More blocks per piece when the description outgrows the room a piece
//   leaves beside one block (many small pieces).
constexpr std::uint64_t kTargetInputBlocks = 256;
constexpr std::int64_t kMaxBlockSize = std::int64_t{32} << 20;
constexpr std::int64_t kMinBlocksPerPiece = 2;
// Names are not known here: the longest most file systems allow.
constexpr std::int64_t kNameBytesEstimate = 255;
constexpr std::int64_t kCreatorBytes = 128;

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

// The block size for about blocks blocks a piece of pieceSize: one that
// divides the piece if one is near enough, else the rounded-up share.
std::int64_t BlockSizeFor(std::int64_t pieceSize, std::int64_t blocks) {
    for (std::int64_t k = blocks; k < 2 * blocks && k <= pieceSize / 4; ++k) {
        if (pieceSize % k == 0 && (pieceSize / k) % 4 == 0) return pieceSize / k;
    }
    return CeilDiv(CeilDiv(pieceSize, blocks), 4) * 4;
}

}  // namespace

std::int64_t DescriptionBytes(std::size_t files, std::int64_t totalNameBytes,
                              std::uint64_t inputBlocks) {
    const auto n = static_cast<std::int64_t>(files);
    const std::int64_t header = static_cast<std::int64_t>(packets::kHeaderSize);
    const std::int64_t main = header + 12 + 16 * n;
    // A name is padded with up to 3 zeros.
    const std::int64_t descriptions = n * (header + 56 + 3) + totalNameBytes;
    const std::int64_t checksums = n * (header + 16) + 20 * static_cast<std::int64_t>(inputBlocks);
    return main + descriptions + checksums + header + kCreatorBytes;
}

std::int64_t RecoveryPacketBytes(std::int64_t blockSize) {
    return static_cast<std::int64_t>(packets::kHeaderSize) + 4 + blockSize;
}

std::uint32_t PiecesRebuildable(std::uint32_t recoveryBlocks, std::int64_t blockSize,
                                std::int64_t pieceSize) {
    if (blockSize <= 0 || pieceSize <= 0) return 0;
    return static_cast<std::uint32_t>(recoveryBlocks / CeilDiv(pieceSize, blockSize));
}

RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes, int percent) {
    return ChooseRecoveryLayout(
        static_cast<std::int64_t>(pieceSizes.size()),
        [&pieceSizes](std::int64_t k) { return pieceSizes[static_cast<std::size_t>(k - 1)]; },
        percent);
}

RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    int percent) {
    if (percent < 1 || percent > 100) {
        throw OperationError("The recovery data should be from 1 % to 100 % of the input");
    }
    constexpr std::int64_t kMaxBlocks = galois16::kMaxInputBlocks;
    // Empty pieces carry no blocks, but an even split has only one.
    if (count > kMaxBlocks / kMinBlocksPerPiece + 1) {
        throw OperationError("Too many pieces for recovery data: at most " +
                             std::to_string(kMaxBlocks / kMinBlocksPerPiece));
    }
    std::vector<std::int64_t> pieceSizes;
    for (std::int64_t k = 1; k <= count; ++k) pieceSizes.push_back(sizeOf(k));
    std::int64_t largest = 0;
    std::int64_t pieces = 0;
    for (const std::int64_t size : pieceSizes) {
        if (size <= 0) continue;
        largest = std::max(largest, size);
        ++pieces;
    }
    if (pieces == 0) throw OperationError("There is no data to make recovery data for");
    if (pieces * kMinBlocksPerPiece > kMaxBlocks) {
        throw OperationError("Too many pieces for recovery data: at most " +
                             std::to_string(kMaxBlocks / kMinBlocksPerPiece));
    }
    std::int64_t blocks = std::max<std::int64_t>(
        {kMinBlocksPerPiece, CeilDiv(kTargetInputBlocks, pieces), CeilDiv(largest, kMaxBlockSize)});
    // Blocks of at least 4 bytes.
    blocks = std::min(blocks, std::max<std::int64_t>(kMinBlocksPerPiece, largest / 4));
    while (blocks * pieces <= kMaxBlocks && blocks <= largest / 4) {
        const std::int64_t blockSize = BlockSizeFor(largest, blocks);
        std::int64_t inputBlocks = 0;
        for (const std::int64_t size : pieceSizes) {
            if (size > 0) inputBlocks += CeilDiv(size, blockSize);
        }
        if (inputBlocks > kMaxBlocks) break;
        const std::int64_t description =
            DescriptionBytes(static_cast<std::size_t>(pieces), pieces * kNameBytesEstimate,
                             static_cast<std::uint64_t>(inputBlocks));
        if (description + RecoveryPacketBytes(blockSize) <= largest) {
            RecoveryLayout layout;
            layout.blockSize = blockSize;
            layout.inputBlocks = static_cast<std::uint32_t>(inputBlocks);
            layout.recoveryBlocks = static_cast<std::uint32_t>(CeilDiv(inputBlocks * percent, 100));
            layout.blocksPerPiece = static_cast<std::uint32_t>(CeilDiv(largest, blockSize));
            layout.piecesRebuildable = PiecesRebuildable(layout.recoveryBlocks, blockSize, largest);
            return layout;
        }
        blocks = std::max(blocks + 1, blocks * 5 / 4);
    }
    throw OperationError("The pieces are too small to carry recovery data");
}

}  // namespace tavrin
