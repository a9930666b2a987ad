// Cutting a stream (standard input) into numbered pieces of one size, as a
// file of the same bytes is cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ops/base/progress.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/split/input_stream.h"
#include "ops/split/split_by_size.h"

namespace tavrin {

// What a stream's split came to.
struct StreamSplit {
    std::int64_t bytes = 0;  // read from the stream; 0: it was empty
    std::optional<RecoveryLayout> recovery;
};

// Reads the stream to its end into pieces "1-<stem>", "2-<stem>", ... of
// pieceSize bytes (at least 1), the stem made from name (a bare file name);
// the last piece holds the rest and is empty when the size divides what
// came evenly. The pieces, their manifest (its last line the whole
// stream's, under name) and their recovery data are those of a split of a
// file that holds the same bytes; the pieces get the permissions of a new
// file. An empty stream gives no file at all. The recovery layout is
// chosen over the pieces once they are written (OperationError when none
// fits, or when more lost pieces are asked for than MostLostPieces allows;
// the pieces stay, with no manifest), and written as a stage of its own. Bytes are reported with a
// total of -1: not known. File errors and a stop leave as exceptions,
// the pieces written so far kept; the end of the stream is taken as a stop
// when one was asked for meanwhile (the writer may have been stopped too).
StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              bool writeManifest = true,
                              const std::optional<RecoveryAmount>& recovery = std::nullopt);

// The same, writing what outputs asks for. Numbered pieces are named after
// name ("NAME.001", ...), their number widening past "NAME.999" as it
// grows, since how many there are is known only at the end.
StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              const SplitOutputs& outputs);

}  // namespace tavrin
