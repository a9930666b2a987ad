// Writing a list of files, one after another, into one output file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "manifest.h"
#include "notice.h"
#include "progress.h"

namespace tavrin {

// What the Join File tab hands over: the files in join order and the output.
struct JoinRequest {
    std::vector<std::string> files;
    std::string outputPath;
    // The pieces' manifest, when the user named it; else the one beside the
    // first entry is looked for.
    std::string manifestPath = {};
};

// Checks the list and the output's directory and refuses an output that is
// one of the inputs, ending at the first failure with a notice (returns
// false). When the first entry is a piece with its split's manifest beside
// it, a piece that manifest lists and the list lacks is such a failure, and
// the join verifies the pieces against it. Then joins and says "Done."
// (returns true). File errors, a damaged piece and a stop leave as
// exceptions.
bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier);

// Writes every listed file in order into the output, created new or
// truncated before any entry is opened; a new output gets the first entry's
// permissions. Each entry must be a regular file and gives the bytes it
// held when it was opened. With a manifest, every entry it lists is hashed
// beside the copy, and a damaged one ends the join with PieceDamagedError
// (soon after it is copied, at the latest before the output counts as
// written). Tells the sink of the output once it is complete. File errors
// and a stop leave as exceptions, with what was written so far kept.
void JoinFiles(const std::vector<std::string>& files, std::string_view outputPath,
               ProgressSink& progress, const Manifest* manifest = nullptr);

}  // namespace tavrin
