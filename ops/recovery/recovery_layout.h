// How a split's recovery data is cut: the block size, how many recovery
// blocks, how they go into files, and what they can rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin {

// The memory the making or use of recovery data may take by default.
inline constexpr std::size_t kDefaultRecoveryMemory = std::size_t{256} << 20;

// The longest name a piece is taken to have when its names are not known:
// the longest most file systems allow.
inline constexpr std::int64_t kLongestNameUnknown = 255;

// What the recovery data is asked for.
struct RecoveryAmount {
    enum class Unit { Percent, LostPieces };
    Unit unit = Unit::Percent;
    std::int64_t value = 0;

    // percent (1 to 100) of the input's blocks, rounded up.
    static RecoveryAmount Percent(int percent) { return {Unit::Percent, percent}; }
    // Enough to rebuild any pieces this many (1 to the number of pieces),
    // each whole, the largest included: as many recovery blocks as the
    // largest that many pieces hold.
    static RecoveryAmount LostPieces(std::int64_t pieces) { return {Unit::LostPieces, pieces}; }
};

struct RecoveryLayout {
    std::int64_t blockSize = 0;
    std::uint32_t inputBlocks = 0;  // over all non-empty pieces
    // The percentage of inputBlocks rounded up, or the blocks of the
    // largest pieces asked for.
    std::uint32_t recoveryBlocks = 0;
    std::uint32_t blocksPerPiece = 0;  // of the largest piece
    // How many lost pieces the recovery blocks can rebuild, whichever they
    // are (the largest included), each whole.
    std::uint32_t piecesRebuildable = 0;
    // No recovery file is larger than this: the largest piece, so that the
    // recovery files go wherever the pieces go. 0 when pieces this small
    // cannot carry recovery files of their size: then there are only two,
    // the index and one volume holding every recovery block.
    std::int64_t maxFileSize = 0;
    // The largest recovery file at most, with names as long as the longest
    // name given for the layout.
    std::int64_t largestFileSize = 0;

    bool FitsPieces() const { return maxFileSize > 0; }
};

// The layout for pieces of these sizes (in order; empty ones carry no
// blocks), whose names are at most longestName bytes. Blocks of about a
// 256th of the input, each piece a whole number of them where the sizes
// allow; no recovery file larger than a piece wherever that can be, else
// the fewest files. Throws OperationError for an amount out of its range,
// no non-empty piece, or more than 32,768 non-empty pieces (the format's
// limit on blocks).
RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes,
                                    const RecoveryAmount& amount,
                                    std::int64_t longestName = kLongestNameUnknown);
// The same for count pieces whose sizes sizeOf(k) gives (k from 1 to
// count), refusing too many pieces before asking for any size.
RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    const RecoveryAmount& amount,
                                    std::int64_t longestName = kLongestNameUnknown);
// With a percentage (1 to 100), names not known.
RecoveryLayout ChooseRecoveryLayout(const std::vector<std::int64_t>& pieceSizes, int percent);
RecoveryLayout ChooseRecoveryLayout(std::int64_t count,
                                    const std::function<std::int64_t(std::int64_t)>& sizeOf,
                                    int percent);

// What a final notice adds when the recovery files could not be kept to
// the pieces' size ("The pieces are too small to carry recovery files of
// their size: the recovery data is an index and one volume of up to 1.2
// MB."); empty when they were.
std::string RecoveryFilesRemark(const RecoveryLayout& layout);

// Whole pieces of pieceSize bytes that recoveryBlocks blocks of blockSize can rebuild.
std::uint32_t PiecesRebuildable(std::uint32_t recoveryBlocks, std::int64_t blockSize,
                                std::int64_t pieceSize);

// How the recovery blocks go into volumes: 1, 2, 4, ... blocks, each at most
// perVolume, the last the rest; as other programs cut them.
std::vector<std::uint32_t> RecoveryVolumeCounts(std::uint32_t recoveryBlocks,
                                                std::uint32_t perVolume);

// The bytes of the packets that describe a set of these files beside the
// recovery blocks: every recovery file carries them once. nameBytes is the
// sum of the files' name lengths.
std::int64_t DescriptionBytes(std::size_t files, std::int64_t totalNameBytes,
                              std::uint64_t inputBlocks);
// The bytes one recovery block takes in a recovery file.
std::int64_t RecoveryPacketBytes(std::int64_t blockSize);

}  // namespace tavrin
