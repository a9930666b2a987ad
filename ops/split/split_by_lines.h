// Cutting a text file into numbered text files of a chosen number of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ops/base/notice.h"
#include "ops/base/progress.h"
#include "ops/split/input_stream.h"
#include "ops/split/split_refusal.h"

namespace tavrin {

// How the lines of the pieces end.
enum class LineEndings {
    CrLf,  // every line in CR LF, the last one too, whatever it ended in
    Keep,  // each as it ended in the input (CR LF, LF, CR, or not at all)
};

// What the Split Text File tab hands over.
struct SplitByLinesRequest {
    std::string inputPath;
    std::string outputDir;
    std::int32_t linesPerFile = 10;
    bool repeatFirstLine = false;  // the input's first line at the top of every piece
    bool writeManifest = true;     // the pieces' "<stem>.sha256" beside them
    LineEndings lineEndings = LineEndings::CrLf;
    // When set, the text is read from it (standard input) to its end, and
    // inputPath is only the name its pieces are named after.
    InputStream* stream = nullptr;
};

// Checks the input and the output directory, ending at the first failure
// with a notice (returns false); then splits and says "Done." (returns
// true). File errors and a stop leave as exceptions.
bool RequestSplitByLines(const SplitByLinesRequest& request, ProgressSink& progress,
                         Notifier& notifier);
// The same, with a refusal handed to refused instead of shown.
bool RequestSplitByLines(const SplitByLinesRequest& request, ProgressSink& progress,
                         Notifier& notifier, const RefusalHandler& refused);

// The input is read in blocks of this many bytes.
inline constexpr std::size_t kTextBlockSize = 131072;
// Pieces are written in runs of this many bytes (the last of each shorter):
// page-aligned runs this large let the kernel hold a piece in large pages,
// which makes writing it markedly cheaper than in runs of 60 KB.
inline constexpr std::size_t kPieceWriteSize = 262144;

// Writes pieces "<n>-<stem><extension>" holding linesPerFile lines each (0:
// one line per piece; below 0: all lines in one piece), every line ending in
// CR LF, or with lineEndings Keep as it ended in the input, so that the
// pieces one after another are the input. CR LF, LF and CR each end a
// line; all other bytes are copied as they are. The input is read once, in blocks, for the size it
// had when opened (one that turns out shorter is a read error), so memory stays the same for any
// size and line length. The pieces get the input's permissions. Progress is the share of the
// input's bytes cut so far: 0 at the start, 100 once the last piece is written. Tells the sink of
// every piece written. File errors and a stop leave as exceptions, with the pieces written so far
// kept. With repeatFirstLine, the input's first line opens every piece and linesPerFile counts the
// lines after it; an input of that line alone gives one piece holding it. That line is held in
// memory for the whole split. With writeManifest, the pieces' manifest follows them, each piece
// hashed from the blocks it was written from, on a thread beside the split.
void SplitByLines(std::string_view inputPath, std::string_view outputDir, std::int32_t linesPerFile,
                  bool repeatFirstLine, ProgressSink& progress, bool writeManifest = true,
                  LineEndings lineEndings = LineEndings::CrLf);

// The same for a stream read to its end, the pieces named after name (a
// bare file name) and given the permissions of a new file; bytes are
// reported with a total of -1, not known. The end of the stream is taken as
// a stop when one was asked for meanwhile.
void SplitStreamByLines(InputStream& input, std::string_view name, std::string_view outputDir,
                        std::int32_t linesPerFile, bool repeatFirstLine, ProgressSink& progress,
                        bool writeManifest = true, LineEndings lineEndings = LineEndings::CrLf);

}  // namespace tavrin
