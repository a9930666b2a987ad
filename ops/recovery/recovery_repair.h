// Checking the files of a recovery set, and rebuilding the lost blocks of
// those that are missing or damaged from the recovery blocks at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ops/base/progress.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {

enum class FileCondition { Intact, Missing, Damaged };

struct FileScan {
    FileCondition condition = FileCondition::Intact;
    // The blocks (counted from 0 within the file) whose checksums do not
    // match: every block of a missing file, the ones past the end of a
    // short one. A damaged file with none is only too long.
    std::vector<std::uint32_t> badBlocks;
    std::int64_t sizeFound = -1;  // -1 when missing
};

struct RecoveryScan {
    std::vector<FileScan> files;  // one per file of the set, in its order
    std::uint32_t lostBlocks = 0;
    std::uint32_t recoveryBlocks = 0;  // intact ones at hand

    bool AllIntact() const;
    bool CanRebuild() const { return lostBlocks <= recoveryBlocks; }
    // How many more recovery blocks a rebuild would need.
    std::uint32_t BlocksLacking() const {
        return lostBlocks > recoveryBlocks ? lostBlocks - recoveryBlocks : 0;
    }
};

// Checks every block of every file of the set where it lies (each block
// where it belongs: data moved within a file counts as damage), two files
// at a time. Throws OperationStopped when asked to stop.
RecoveryScan ScanRecoverySet(const RecoverySet& set, ProgressSink& progress,
                             std::size_t memoryBudget = kDefaultRecoveryMemory);

// Where rebuilt files go, each one's bytes in order from first to last.
class RebuiltFileSink {
  public:
    virtual ~RebuiltFileSink() = default;
    virtual void Begin(std::size_t file) = 0;  // an index into the set's files
    virtual void Write(const char* data, std::size_t size) = 0;
    // Every byte was given and the file's MD5 matches the set's. When it
    // does not, an OperationError comes instead and the file is not to be used.
    virtual void Complete(std::size_t file) = 0;
};

struct RepairOptions {
    std::size_t memoryBudget = kDefaultRecoveryMemory;
};

// Rebuilds the files given (indexes into the set's files, none intact), in
// the order given, in one computation, handing their bytes to the sink. Only the lost blocks of
// those files are computed, though every lost block of the set counts
// against the recovery blocks. Throws OperationError before anything is
// handed on when more blocks are lost than there are recovery blocks, and
// whenever a rebuilt file's MD5 does not match; OperationStopped.
void RebuildFiles(const RecoverySet& set, const RecoveryScan& scan,
                  const std::vector<std::size_t>& files, RebuiltFileSink& sink,
                  ProgressSink& progress, const RepairOptions& options = {});

// The bytes RebuildFiles deals with in rebuilding these files (the
// sources read in every pass, and the files handed on): what its progress
// counts.
std::int64_t RebuildBytes(const RecoverySet& set, const RecoveryScan& scan,
                          const std::vector<std::size_t>& files, const RepairOptions& options = {});

// RebuildFiles into new files at the paths given (file index, path); a file
// is kept only when complete and correct. The caller chooses the paths
// (temporaries beside the originals, say) and what to do with them.
void RepairFiles(const RecoverySet& set, const RecoveryScan& scan,
                 const std::vector<std::pair<std::size_t, std::string>>& outputs,
                 ProgressSink& progress, const RepairOptions& options = {});

}  // namespace tavrin
