// Checking the files of a recovery set: each block where it belongs, and
// the blocks not there wherever else they are, so that only blocks found
// nowhere count as lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/base/progress.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {

enum class FileCondition { Intact, Missing, Damaged };

// Where a block's data was found: one of the scan's places and the offset
// there; nowhere when it was found in none.
struct BlockLocation {
    static constexpr std::size_t kNowhere = SIZE_MAX;
    std::size_t place = kNowhere;
    std::int64_t offset = 0;
    bool Found() const { return place != kNowhere; }
};

struct FileScan {
    // Intact: the file is there, of its size, every block in its place.
    // Missing: there is no file at its path. Damaged: anything else.
    FileCondition condition = FileCondition::Intact;
    // The blocks (counted from 0 within the file) found nowhere, which only
    // recovery blocks can rebuild. A missing or damaged file with none can
    // be made whole from the data at hand alone.
    std::vector<std::uint32_t> badBlocks;
    std::int64_t sizeFound = -1;  // -1 when missing
    // Where each of its blocks was found, one per block.
    std::vector<BlockLocation> blocks;
    // How many of its blocks were found elsewhere than in their place.
    std::uint32_t movedBlocks = 0;
};

struct RecoveryScan {
    std::vector<FileScan> files;  // one per file of the set, in its order
    // The files searched: first the set's (their paths, in its order, so
    // that place f is file f's path), then the other files given, as given.
    std::vector<std::string> places;
    std::uint32_t lostBlocks = 0;      // found nowhere
    std::uint32_t recoveryBlocks = 0;  // intact ones at hand
    // Why no rebuild is possible although enough recovery blocks are at
    // hand (sets of very many tiny blocks: SolveRefusal); empty otherwise.
    std::string refusal;

    bool AllIntact() const;
    // Whether RebuildFiles can rebuild every file that is not intact.
    bool CanRebuild() const { return lostBlocks <= recoveryBlocks && refusal.empty(); }
    // How many more recovery blocks a rebuild would need.
    std::uint32_t BlocksLacking() const {
        return lostBlocks > recoveryBlocks ? lostBlocks - recoveryBlocks : 0;
    }
};

struct ScanOptions {
    std::size_t memoryBudget = kDefaultRecoveryMemory;
    // Other files to look for the set's blocks in: a renamed piece, files a
    // user names. Those that cannot be read, and those that are one of the
    // set's files or recovery files under another name, are passed over.
    std::vector<std::string> extraFiles;
};

// Checks every block of every file of the set where it belongs (two files
// at a time); then looks for the blocks not found there at any offset, in
// the set's files that are not intact and in the extra files (a rolling
// CRC-32 finds candidates, the MD5 confirms them), and takes a lost block
// whose checksums another block found has. Where nothing moved, this costs
// what the first check costs. The files must stay as they are until a
// rebuild from the scan is done. Throws OperationStopped when asked to stop.
RecoveryScan ScanRecoverySet(const RecoverySet& set, const ScanOptions& options,
                             ProgressSink& progress);
RecoveryScan ScanRecoverySet(const RecoverySet& set, ProgressSink& progress,
                             std::size_t memoryBudget = kDefaultRecoveryMemory);

}  // namespace tavrin
