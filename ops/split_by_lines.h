// Cutting a text file into numbered text files of a chosen number of lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "notice.h"
#include "progress.h"

namespace tavrin {

// Checks the input and the output directory (a notice ends the request at
// the first failure), then writes pieces "<n>-<stem><extension>" holding
// linesPerFile lines each (0: one line per piece; below 0: all lines in one
// piece), every line ending in CR LF, and says "Done.". CR LF, LF and CR
// each end a line; all other bytes are copied as they are. The input is
// streamed twice (count, then cut), so memory stays the same for any size.
// File errors leave as exceptions, with the pieces written so far kept.
void SplitByLines(std::string_view inputPath, std::string_view outputDir, std::int32_t linesPerFile,
                  ProgressSink& progress, Notifier& notifier);

}  // namespace tavrin
