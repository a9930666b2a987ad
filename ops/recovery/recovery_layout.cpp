#include "ops/recovery/recovery_layout.h"

#include <algorithm>

#include "ops/files/file_errors.h"
#include "ops/recovery/galois16.h"
#include "ops/recovery/packets.h"
#include "ops/text/size_text.h"

namespace tavrin {
namespace {

// The rule, and why:
// - Making recovery data costs the input size times the number of recovery
//   blocks, and the number of recovery blocks is the percentage of the
//   input blocks. About 256 input blocks in all keeps that at about 26
//   block sums per input byte for 10 %, a few seconds per GiB, while a
//   damaged piece still costs only the few blocks around the damage, not
//   the whole piece.
// - At least 2 blocks a piece where recovery files are to fit in a piece:
//   a recovery file holds whole blocks and the set's description.
// - Blocks of at most 32 MiB, so that a few of them and the recovery blocks
//   of a pass fit the memory budget together.
// - A piece is a whole number of blocks when a block size that is a
//   multiple of 4 divides it within twice the blocks aimed at; a lost piece
//   then costs exactly its own blocks.
// - More blocks per piece when the description outgrows the room a piece
//   leaves beside one block (many small pieces). Where no block size lets a
//   recovery file fit in a piece, blocks as aimed at (at least one a piece)
//   and the fewest files: the index and one volume.
constexpr std::int64_t kTargetInputBlocks = 256;
constexpr std::int64_t kMaxBlockSize = std::int64_t{32} << 20;
constexpr std::int64_t kMinBlocksPerPiece = 2;
constexpr std::int64_t kMaxBlocks = galois16::kMaxInputBlocks;
// The creator's text is ours, but left room for.
constexpr std::size_t kCreatorBytes = 128;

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

struct Pieces {
    std::vector<std::int64_t> sizes;
    std::int64_t largest = 0;
    std::int64_t nonEmpty = 0;
    std::int64_t longestName = 0;
};

// Each piece's blocks, largest first.
std::vector<std::int64_t> BlocksLargestFirst(const Pieces& pieces, std::int64_t blockSize) {
    std::vector<std::int64_t> blocks;
    for (const std::int64_t size : pieces.sizes) blocks.push_back(CeilDiv(size, blockSize));
    std::sort(blocks.rbegin(), blocks.rend());
    return blocks;
}

std::int64_t DescriptionFor(const Pieces& pieces, std::uint64_t inputBlocks) {
    return DescriptionBytes(static_cast<std::size_t>(pieces.nonEmpty),
                            pieces.nonEmpty * pieces.longestName, inputBlocks);
}

// The layout with that block size: the recovery blocks asked for, and what
// they rebuild; the files as maxFileSize allows (0: no limit, one volume).
RecoveryLayout LayoutWith(const Pieces& pieces, std::int64_t blockSize,
                          const RecoveryAmount& amount, std::int64_t maxFileSize) {
    const std::vector<std::int64_t> blocks = BlocksLargestFirst(pieces, blockSize);
    std::int64_t inputBlocks = 0;
    for (const std::int64_t b : blocks) inputBlocks += b;
    std::int64_t recovery = 0;
    if (amount.unit == RecoveryAmount::Unit::Percent) {
        recovery = CeilDiv(inputBlocks * amount.value, 100);
    } else {
        for (std::int64_t k = 0; k < amount.value; ++k)
            recovery += blocks[static_cast<std::size_t>(k)];
    }
    RecoveryLayout layout;
    layout.blockSize = blockSize;
    layout.inputBlocks = static_cast<std::uint32_t>(inputBlocks);
    layout.recoveryBlocks = static_cast<std::uint32_t>(recovery);
    layout.blocksPerPiece = static_cast<std::uint32_t>(blocks.front());
    std::int64_t rebuilt = 0;
    while (layout.piecesRebuildable < blocks.size() &&
           rebuilt + blocks[layout.piecesRebuildable] <= recovery) {
        rebuilt += blocks[layout.piecesRebuildable++];
    }
    layout.maxFileSize = maxFileSize;
    const std::int64_t description =
        DescriptionFor(pieces, static_cast<std::uint64_t>(inputBlocks));
    const std::int64_t packet = RecoveryPacketBytes(blockSize);
    std::uint32_t largestCount = layout.recoveryBlocks;
    if (maxFileSize > 0) {
        const auto perVolume = static_cast<std::uint32_t>((maxFileSize - description) / packet);
        const std::vector<std::uint32_t> counts =
            RecoveryVolumeCounts(layout.recoveryBlocks, perVolume);
        largestCount = *std::max_element(counts.begin(), counts.end());
    }
    layout.largestFileSize = description + largestCount * packet;
    return layout;
}

// A block size with which the description and one recovery block fit in the
// largest piece, from blocks a piece on; 0 when there is none.
std::int64_t FittingBlockSize(const Pieces& pieces, std::int64_t blocks) {
    if (pieces.nonEmpty * kMinBlocksPerPiece > kMaxBlocks) return 0;
    while (blocks * pieces.nonEmpty <= kMaxBlocks && blocks <= pieces.largest / 4) {
        const std::int64_t blockSize = BlockSizeFor(pieces.largest, blocks);
        std::int64_t inputBlocks = 0;
        for (const std::int64_t size : pieces.sizes) inputBlocks += CeilDiv(size, blockSize);
        if (inputBlocks > kMaxBlocks) break;
        const std::int64_t fileBytes =
            DescriptionFor(pieces, static_cast<std::uint64_t>(inputBlocks)) +
            RecoveryPacketBytes(blockSize);
        if (fileBytes <= pieces.largest) return blockSize;
        blocks = std::max(blocks + 1, blocks * 5 / 4);
    }
    return 0;
}

// Blocks as aimed at with no limit on the files: at least one a piece, and
// no more in all than the format holds.
std::int64_t UnlimitedBlockSize(const Pieces& pieces, std::int64_t blocks) {
    for (blocks = std::min(blocks, std::max<std::int64_t>(1, pieces.largest / 4));; --blocks) {
        const std::int64_t blockSize = BlockSizeFor(pieces.largest, blocks);
        std::int64_t inputBlocks = 0;
        for (const std::int64_t size : pieces.sizes) inputBlocks += CeilDiv(size, blockSize);
        if (inputBlocks <= kMaxBlocks || blocks == 1) return blockSize;
    }
}

void CheckAmount(const RecoveryAmount& amount, std::int64_t count) {
    if (amount.unit == RecoveryAmount::Unit::Percent && (amount.value < 1 || amount.value > 100)) {
        throw OperationError("The recovery data should be from 1 % to 100 % of the input");
    }
    if (amount.unit == RecoveryAmount::Unit::LostPieces &&
        (amount.value < 1 || amount.value > count)) {
        throw OperationError("The recovery data should rebuild from 1 to " + std::to_string(count) +
                             " lost pieces");
    }
}

}  // namespace

std::int64_t DescriptionBytes(std::size_t files, std::int64_t totalNameBytes,
                              std::uint64_t inputBlocks) {
    return packets::DescriptionSize(files, totalNameBytes, inputBlocks, kCreatorBytes);
}

std::int64_t RecoveryPacketBytes(std::int64_t blockSize) {
    return packets::RecoverySlicePacketSize(blockSize);
}

std::uint32_t PiecesRebuildable(std::uint32_t recoveryBlocks, std::int64_t blockSize,
                                std::int64_t pieceSize) {
    if (blockSize <= 0 || pieceSize <= 0) return 0;
    return static_cast<std::uint32_t>(recoveryBlocks / CeilDiv(pieceSize, blockSize));
}

std::vector<std::uint32_t> RecoveryVolumeCounts(std::uint32_t recoveryBlocks,
                                                std::uint32_t perVolume) {
    perVolume = std::max<std::uint32_t>(perVolume, 1);
    std::vector<std::uint32_t> counts;
    std::uint32_t size = 1;
    for (std::uint32_t first = 0; first < recoveryBlocks;) {
        const std::uint32_t count = std::min({size, perVolume, recoveryBlocks - first});
        counts.push_back(count);
        first += count;
        if (size < perVolume) size *= 2;
    }
    return counts;
}

RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes,
                                    const RecoveryAmount& amount, std::int64_t longestName) {
    return ChooseRecoveryLayout(
        static_cast<std::int64_t>(pieceSizes.size()),
        [&pieceSizes](std::int64_t k) { return pieceSizes[static_cast<std::size_t>(k - 1)]; },
        amount, longestName);
}

RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    const RecoveryAmount& amount, std::int64_t longestName) {
    CheckAmount(amount, count);
    const std::string tooMany =
        "Too many pieces for recovery data: at most " + std::to_string(kMaxBlocks);
    // Empty pieces carry no blocks, but an even split has only one.
    if (count > kMaxBlocks + 1) throw OperationError(tooMany);
    Pieces pieces;
    pieces.longestName = longestName;
    for (std::int64_t k = 1; k <= count; ++k) {
        pieces.sizes.push_back(std::max<std::int64_t>(sizeOf(k), 0));
        pieces.largest = std::max(pieces.largest, pieces.sizes.back());
        if (pieces.sizes.back() > 0) ++pieces.nonEmpty;
    }
    if (pieces.nonEmpty == 0) throw OperationError("There is no data to make recovery data for");
    if (pieces.nonEmpty > kMaxBlocks) throw OperationError(tooMany);
    const std::int64_t aimed = std::max(CeilDiv(kTargetInputBlocks, pieces.nonEmpty),
                                        CeilDiv(pieces.largest, kMaxBlockSize));
    // Blocks of at least 4 bytes.
    const std::int64_t blocks = std::min(std::max(kMinBlocksPerPiece, aimed),
                                         std::max(kMinBlocksPerPiece, pieces.largest / 4));
    if (const std::int64_t blockSize = FittingBlockSize(pieces, blocks); blockSize > 0) {
        return LayoutWith(pieces, blockSize, amount, pieces.largest);
    }
    return LayoutWith(pieces, UnlimitedBlockSize(pieces, aimed), amount, 0);
}

RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes, int percent) {
    return ChooseRecoveryLayout(pieceSizes, RecoveryAmount::Percent(percent));
}

RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    int percent) {
    return ChooseRecoveryLayout(count, sizeOf, RecoveryAmount::Percent(percent));
}

std::string RecoveryFilesRemark(const RecoveryLayout& layout) {
    if (layout.FitsPieces()) return {};
    return "The pieces are too small to carry recovery files of their size: the recovery data "
           "is an index and one volume of up to " +
           FormatSizeText(layout.largestFileSize) + ".";
}

}  // namespace tavrin
