// What the paths a user chose for a join mean: which files are joined, in
// which order, and what vouches for them. The window and the command line
// join by this one rule: the split's set the paths name (ops/sets), its
// contract, and, for files that are no split's, the paths as given.
//
// With a contract (the manifest, or with none the recovery data), the set's
// pieces are joined in its order, each verified; a piece that is missing is
// not refused when the recovery data beside the pieces can rebuild it, and
// the join rebuilds it and any piece it finds damaged. Another tool's
// numbered pieces with their checksum list are verified against it as
// they pass (each piece, or the whole where the list gives the whole).
// Pieces of one split with nothing that vouches for them are put in the
// order of their numbers (and refused with a gap in them); any other files
// are joined as given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/notice.h"
#include "ops/sets/split_set.h"

namespace tavrin {

enum class JoinOrder {
    Numbers,  // pieces of one split by their numbers, gaps refused
    AsGiven,  // the paths as given, gaps and all; not for a set with a contract
};

struct JoinPlan {
    // What is joined, in this order (a missing piece at its place).
    std::vector<std::string> files;
    // The split whose pieces the files are, with what vouches for them; none
    // for files that are no split's pieces.
    std::optional<SplitSet> set;
    // Pieces of one split with no contract: joined, but not verified.
    bool unverified = false;
    // The files (indexes into files) that are missing, for the recovery
    // data to rebuild.
    std::vector<std::size_t> missing;
    // The original's name as the set gives it, when it is a name a file
    // here may take.
    std::optional<std::string> originalName;

    // The manifest every file is verified against; none without one.
    const Manifest* VerifyingManifest() const;
    // The checksum list of another tool's every file is verified against;
    // none without one.
    const ListContract* VerifyingList() const;
    // Every list that vouches for the set, the contract's first; none
    // without a set.
    std::vector<const ListContract*> VerifyingLists() const;
    // Whether the pieces are verified against the recovery data alone.
    bool VerifiedByRecoveryData() const;
    // Whether recovery data lies beside the pieces.
    bool HasRecoveryData() const;
};

// The plan for the chosen paths, or nothing after a notice saying why none
// can be made: no paths, two manifests, a path that is not one of the
// contract's pieces, a piece given twice (with or without a contract),
// lying beside the manifest unlisted, or missing with no recovery data
// beside it, AsGiven with a contract, a gap in the numbers. Throws
// OperationError when the recovery data cannot rebuild the missing pieces
// (naming the first and how many recovery blocks are lacking), as a join
// that finds a piece damaged does; ManifestError for a manifest that cannot
// be read (a file named as one, or "<stem>.sha256" beside a piece),
// OperationError for recovery files that cannot be read (or describe
// anything but the pieces) when they are needed, and FileOpenError,
// StreamReadError.
std::optional<JoinPlan> PlanJoin(const std::vector<std::string>& chosen, JoinOrder order,
                                 Notifier& notifier);

// The remark of a join whose pieces could not be verified.
inline constexpr const char* kUnverifiedRemark =
    "No manifest lies beside the pieces: they were joined without being verified.";
// The same for another tool's numbered pieces.
inline constexpr const char* kUnverifiedNumberedRemark =
    "No checksum file lies beside the pieces: they were joined without being verified.";

// The remark the plan's join makes when it could not verify its pieces;
// none when it did.
const char* UnverifiedRemarkOf(const JoinPlan& plan);

}  // namespace tavrin
