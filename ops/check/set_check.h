// The check of a split's pieces against their contract, writing nothing:
// what `tavrin check` prints. With recovery data beside the pieces, a lost
// piece's verdict adds whether the recovery data can rebuild it. Another
// tool's numbered pieces are checked against their checksum list: each
// piece it lists, or, where it gives only the whole file's checksum (a
// ".crc", a sums list of the file), all of them joined, as one line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/notice.h"
#include "ops/base/progress.h"
#include "ops/checksums/manifest_check.h"
#include "ops/sets/split_set.h"

namespace tavrin {

// What the recovery data can do for the pieces found lost, all of them
// together: they are rebuilt together or not at all.
struct RebuildOutlook {
    bool possible = false;
    // More recovery blocks needed; none when a lost piece is not held.
    std::optional<std::uint32_t> lacking;
};

struct SetCheck {
    // Every piece the contract lists, in its order, then every piece of the
    // split beside it that it does not list.
    std::vector<PieceCheck> pieces;
    // None when no piece is lost or no recovery data lies beside them.
    std::optional<RebuildOutlook> outlook;
    // The pieces joined, against a list that gives only the whole file's
    // checksum: its path is the whole's beside them; none when a piece is
    // missing, or with any other contract.
    std::optional<PieceCheck> whole;

    bool AllIntact() const;
};

// What `tavrin check PATH` runs: the set the path names (ops/sets), checked.
// A notice ends the request (returns nothing) when the path names no split
// with a contract (""<path>" is no manifest of pieces."; for numbered
// pieces with no checksum list, that none lies beside them) or the set is
// refused as a join refuses the paths; a check reports the pieces that are
// missing or not listed instead. Throws as CheckSet, and ManifestError.
std::optional<SetCheck> RequestCheck(std::string_view path, ProgressSink& progress,
                                     Notifier& notifier);

// Checks the set's pieces where they lie: against the manifest's checksums,
// or with none against the recovery data's. The set must have a contract.
// Throws FileOpenError and StreamReadError for a piece that is there but
// cannot be read, OperationError for recovery files that cannot be read or
// that describe anything but the pieces, and OperationStopped.
SetCheck CheckSet(const SplitSet& set, ProgressSink& progress);

// The check's line of a piece (PieceCheckLine), with, for a lost one,
// whether the recovery data can rebuild it: "<path>: missing (the recovery
// data can rebuild it)", "<path>: damaged (the recovery data cannot rebuild
// it: 3 recovery blocks are lacking)".
std::string SetCheckLine(const PieceCheck& check, const std::optional<RebuildOutlook>& outlook);

// Every line of the check, in order: the pieces' (SetCheckLine), then the
// whole's, "<path> (the pieces joined): OK" or "damaged".
std::vector<std::string> SetCheckLines(const SetCheck& check);

}  // namespace tavrin
