// What the paths a user chose for a join mean: which files are joined, in
// which order, and which manifest vouches for them. The window and the
// command line join by this one rule.
//
// A manifest among the paths, or beside a piece among them, is the
// contract: a manifest alone, or one piece with its manifest beside it,
// stands for all the pieces the manifest lists; otherwise the paths (less
// the manifest) must be exactly those pieces, each once. The pieces are the
// files beside the manifest, joined in its order, every one of them there
// and no piece of its split beside it that it does not list. Without a
// manifest, pieces of one split are put in the order of their numbers (and
// refused with a gap in them); any other files are joined as given.
//
// Recovery files of the split ("<stem>.par2" and its volumes) belong to
// its set: among the paths they stand for their manifest, or, with no
// manifest, they are the contract themselves (the pieces they describe,
// each checked against them). A piece that is missing is no longer
// refused when the recovery data beside the pieces can rebuild it; the
// join rebuilds it, and any piece it finds damaged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/notice.h"
#include "ops/checksums/manifest.h"

namespace tavrin {

enum class JoinOrder {
    Numbers,  // pieces of one split by their numbers, gaps refused
    AsGiven,  // the paths as given, gaps and all; not for a manifest's pieces
};

struct JoinPlan {
    // What is joined, in this order (a missing piece at its place).
    std::vector<std::string> files;
    std::optional<Manifest> manifest;  // what every file is verified against
    // Pieces of one split with no manifest: joined, but not verified.
    bool unverified = false;
    // One of the recovery files beside the pieces, which the set is read
    // from; empty when there are none. With no manifest, what every piece
    // is verified against.
    std::string recoveryFile;
    // The files (indexes into files) that are missing, for the recovery
    // data to rebuild.
    std::vector<std::size_t> missing;
    // The original's name as the manifest (or the pieces' stem) gives it,
    // when it is a name a file here may take.
    std::optional<std::string> originalName;
};

// The plan for the chosen paths, or nothing after a notice saying why none
// can be made: no paths, two manifests, a path that is not one of the
// manifest's pieces, a piece given twice, lying beside the manifest
// unlisted, or missing where the recovery data cannot rebuild it, AsGiven
// with a manifest, a gap in the numbers. Throws ManifestError for a
// manifest that cannot be read (a file named as one, or "<stem>.sha256"
// beside a piece), OperationError for recovery files that cannot be read
// when they are needed, and FileOpenError, StreamReadError.
std::optional<JoinPlan> PlanJoin(const std::vector<std::string>& chosen, JoinOrder order,
                                 Notifier& notifier);

// The remark of a join whose pieces could not be verified.
inline constexpr const char* kUnverifiedRemark =
    "No manifest lies beside the pieces: they were joined without being verified.";

}  // namespace tavrin
