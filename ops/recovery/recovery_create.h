// Making the recovery files of a set of pieces: the index "<stem>.par2",
// which describes the set, and the volumes "<stem>.vol<first>+<count>.par2",
// which hold the recovery blocks and the description again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/files/file_streams.h"
#include "ops/recovery/recovery_layout.h"

namespace tavrin {

struct RecoveryPiece {
    std::string name;       // a bare name in the folder
    std::int64_t size = 0;  // as it was written; an empty piece carries no blocks
};

struct RecoveryCreateOptions {
    std::int64_t blockSize = 0;        // a multiple of 4
    std::uint32_t recoveryBlocks = 0;  // at least 1
    // No recovery file larger than this (0: no limit). The volumes hold
    // 1, 2, 4, ... blocks up to what fits.
    std::int64_t maxFileSize = 0;
    // All recovery blocks in one volume instead (with no limit on its size).
    bool oneVolume = false;
    std::size_t memoryBudget = kDefaultRecoveryMemory;
    std::string creator = "Created by Tavrin File Splitter & Joiner";
    // As the pieces' (those of their input), less the umask.
    FilePermissions permissions = kDefaultPermissions;
};

// The options that make the recovery files a layout describes: its blocks,
// and its files (of at most a piece each, or the index and one volume).
RecoveryCreateOptions CreateOptionsFor(const RecoveryLayout& layout);

// Writes the recovery files for the pieces into their folder and returns
// their paths, the index first. Each file is written under a temporary name
// and takes its own name, never replacing anything, once all are complete;
// after an error or a stop none is left. The pieces are read once for each
// pass the memory budget needs (one for 10 % of a 1 GiB split), and hashed
// in the first. Throws OperationError (FileCreateError when a name is
// taken), OperationStopped.
std::vector<std::string> CreateRecoveryFiles(std::string_view folder,
                                             const std::vector<RecoveryPiece>& pieces,
                                             std::string_view stem,
                                             const RecoveryCreateOptions& options,
                                             ProgressSink& progress);

}  // namespace tavrin
