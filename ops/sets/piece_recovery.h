// Recovery data beside a split's pieces ("<stem>.par2" and its volumes,
// whoever made them), as joins, checks and repairs use it: finding it,
// matching its files to the pieces, and telling what it can rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/checksums/manifest.h"
#include "ops/checksums/manifest_check.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {

// True when the path's name ends in ".par2": a recovery file by name.
bool IsRecoveryFileName(std::string_view path);

// The recovery files of the split with this stem in the folder: the
// entries whose names are "<stem>.par2" or "<stem>.vol<...>.par2", the
// index first; none when there are none.
std::vector<std::string> RecoveryFilesBeside(std::string_view folder, std::string_view stem);

// The manifest of the split a recovery file belongs to, "<stem>.sha256"
// beside it, when that entry exists. Throws as ReadManifest.
std::optional<Manifest> ManifestOfRecoveryFile(std::string_view path);

// The SHA-256 of no bytes: the manifest's line for an empty piece, which
// recovery data leaves out and which any loss rebuilds as it was.
inline constexpr std::string_view kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The index of the set's file of that name; none when the set has none.
std::optional<std::size_t> SetFileNamed(const RecoverySet& set, std::string_view name);

// The blocks the set has for the pieces of these names, all of them lost:
// what a rebuild of those pieces alone needs. Nothing when one of them is
// neither in the set nor empty (isEmpty tells, by name).
std::optional<std::uint32_t> BlocksOfPieces(const RecoverySet& set,
                                            const std::vector<std::string>& names,
                                            const std::vector<bool>& isEmpty);

// "Piece "<name>" was rebuilt from the recovery data."
std::string PieceRebuiltRemark(std::string_view name);

// "<what happened to the piece> The recovery data cannot rebuild it: <n>
// recovery blocks are lacking." (or "it does not hold that piece" when
// lacking is none).
std::string NotRebuildableText(std::string_view problem, std::optional<std::uint32_t> lacking);

// What the recovery data beside a manifest can do for the pieces a check
// found missing or damaged: read and scanned once for all of them.
struct RebuildOutlook {
    bool possible = false;
    // More recovery blocks needed; none when a lost piece is not in the set.
    std::optional<std::uint32_t> lacking;
};

// The outlook for the pieces checked (CheckPieces); nothing when none of
// them is lost or no recovery data lies beside the manifest. Reads every
// piece the recovery data holds. Throws OperationError for recovery files
// that cannot be read, and OperationStopped.
std::optional<RebuildOutlook> OutlookForPieces(const Manifest& manifest,
                                               const std::vector<PieceCheck>& checks,
                                               ProgressSink& progress);

// The check of the pieces a set of recovery files holds, with no manifest:
// "OK", "damaged" or "missing" for each, in the order of their numbers,
// and the outlook of a rebuild when any is lost. Throws as ReadRecoverySet,
// and OperationStopped.
struct SetCheck {
    std::vector<PieceCheck> pieces;
    std::optional<RebuildOutlook> outlook;
};
SetCheck CheckRecoverySetPieces(std::string_view recoveryFile, ProgressSink& progress);

// The check's line of a piece, with, for a lost one, whether the recovery
// data can rebuild it: "<path>: missing (the recovery data can rebuild
// it)", "<path>: damaged (the recovery data cannot rebuild it: 3 recovery
// blocks are lacking)".
std::string PieceCheckLine(const PieceCheck& check, const std::optional<RebuildOutlook>& outlook);

}  // namespace tavrin
