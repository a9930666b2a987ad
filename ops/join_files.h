// Writing a list of files, one after another, into one output file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notice.h"
#include "progress.h"

namespace tavrin {

// What the Join File tab hands over: the files in join order and the output.
struct JoinRequest {
    std::vector<std::string> files;
    std::string outputPath;
};

// Checks the list and the output's directory and refuses an output that is
// one of the inputs, ending at the first failure with a notice (returns
// false); then joins and says "Done." (returns true). File errors and a stop
// leave as exceptions.
bool RequestJoin(const JoinRequest& request, ProgressSink& progress, Notifier& notifier);

// Writes every listed file in order into the output, created new or
// truncated before any entry is opened; a new output gets the first entry's
// permissions. Each entry must be a regular file and gives the bytes it
// held when it was opened. Tells the sink of the output once it is
// complete. File errors and a stop leave as exceptions, with what was
// written so far kept.
void JoinFiles(const std::vector<std::string>& files, std::string_view outputPath,
               ProgressSink& progress);

}  // namespace tavrin
