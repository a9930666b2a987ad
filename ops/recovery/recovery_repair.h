// Rebuilding the files of a recovery set that are missing or damaged: the
// blocks found anywhere (recovery_scan.h) taken from where they were found,
// the lost ones computed from them and the recovery blocks at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ops/base/progress.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_scan.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {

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
// the order given, in one computation, handing their bytes to the sink:
// each block found by the scan read from where it was found, only the blocks
// found nowhere computed. Every such block of the set counts against the
// recovery blocks; files none of whose blocks is lost are made whole from
// the data found alone, with no recovery block read, even when the others
// cannot be rebuilt. Throws OperationError before anything is handed on or
// any large allocation when the files need lost blocks and more blocks are
// lost than there are recovery blocks or the solve is refused (as
// RecoveryScan::refusal), and whenever a rebuilt file's MD5 does not match;
// OperationStopped.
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
