// The check of a split's pieces against their contract, writing nothing:
// what `tavrin check` prints, a line a piece as each is known. With
// recovery data beside lost pieces, a last line says whether it can
// rebuild them (they are rebuilt together or not at all). Another
// tool's numbered pieces are checked against their checksum list: each
// piece it lists, or, where it gives only the whole file's checksum (a
// ".crc", a sums list of the file), all of them joined, as one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    std::string recoveryFile;  // the one that speaks for the recovery data
    std::size_t lostPieces = 0;
    std::string obstacle;  // why not, when not (PieceRebuild::Obstacle)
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

// Where a check's lines go, each as soon as it is known.
using CheckLines = std::function<void(const std::string& line)>;

// What `tavrin check PATH` runs: the set the path names (ops/sets), checked.
// A notice ends the request (returns nothing) when the path names no split
// with a contract, or the set is refused as a join refuses the paths; a
// check reports the pieces that are missing or not listed instead. Throws
// as CheckSet, and ManifestError.
std::optional<SetCheck> RequestCheck(std::string_view path, ProgressSink& progress,
                                     Notifier& notifier, const CheckLines& lines = {});

// Checks the set's pieces where they lie: against the manifest's checksums,
// with none against the recovery data's, or against another tool's list;
// each line given to lines as soon as it and those before are known
// (PieceCheckLine: "<path>: OK", "damaged", ...; then "<path> (the pieces
// joined): OK" for a list of the whole, then the recovery data's
// "<recovery file>: can rebuild the 2 lost pieces", or "cannot rebuild the
// 2 lost pieces: 3 recovery blocks are lacking"). The set must have a
// contract. Throws FileOpenError and StreamReadError for a piece that is
// there but cannot be read, OperationError for recovery files that cannot
// be read or that describe anything but the pieces, and OperationStopped.
SetCheck CheckSet(const SplitSet& set, ProgressSink& progress, const CheckLines& lines = {});

}  // namespace tavrin
