// Writing a list of files, one after another, into one output file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/notice.h"
#include "ops/base/progress.h"
#include "ops/checksums/manifest.h"

namespace tavrin {

// What the Join File tab hands over: the files in join order and the output.
struct JoinRequest {
    std::vector<std::string> files;
    std::string outputPath;
    // Pieces of one split with one missing are refused unless this is off
    // (the command line's --as-given).
    bool refuseMissingPieces = true;
    // The pieces' manifest, when the user named it; else the one beside the
    // first entry is looked for.
    std::optional<Manifest> manifest = {};
};

// Checks the list and the output's directory, refuses an output that is
// one of the inputs and the pieces of a split with one missing, ending at
// the first failure with a notice (returns false). A piece is missing when
// the manifest beside the first entry lists it and the list lacks it, or
// when the pieces' numbers leave a gap. When the first entry is a piece
// with its split's manifest beside it, the join verifies the pieces against
// it. Then joins and says "Done." (returns true). File errors, a damaged
// piece and a stop leave as exceptions.
bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier);

// Writes every listed file in order into a new file beside the output,
// which takes the output's name only once every byte is written (and, with
// a manifest, every entry it lists is hashed beside the copy and matched
// it): after an error, a damaged piece (PieceDamagedError) or a stop it is
// gone and whatever had that name is untouched. A new output gets the first
// entry's permissions, a replaced one keeps its own. Each entry must be a
// regular file and gives the bytes it held when it was opened. Tells the
// sink of the output once it is in place. File errors and a stop leave as
// exceptions.
void JoinFiles(const std::vector<std::string>& files, std::string_view outputPath,
               ProgressSink& progress, const Manifest* manifest = nullptr);

}  // namespace tavrin
