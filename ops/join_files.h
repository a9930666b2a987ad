// Writing a list of files, one after another, into one output file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notice.h"
#include "progress.h"

namespace tavrin {

// Checks the list and the output's directory (a notice ends the request at
// the first failure), refuses an output that is one of the inputs, then
// writes every listed file in order into the output and says "Done.".
// File errors leave as exceptions.
void JoinFiles(const std::vector<std::string>& files, std::string_view outputPath,
               ProgressSink& progress, Notifier& notifier);

}  // namespace tavrin
