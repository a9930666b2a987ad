// What the command line's arguments mean to the requests of the window's
// three operations, so that the requests' own checks and texts apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ops/files/absolute_path.h"  // AbsolutePath, for the outputs named
#include "ops/recovery/recovery_layout.h"
#include "ops/split/split_by_lines.h"

namespace tavrin {

// SIZE of -b: the bytes it stands for (any form ReadSize takes), or, when
// it stands for none, what to say of it, the forms a size takes included:
// lines without the program's name.
struct SizeArgument {
    std::int64_t bytes = 0;
    std::string problem;  // empty once read
};
SizeArgument ReadSizeArgument(std::string_view text);

// PIECES of -n: decimal digits and nothing else, within 64 bits; 0 too,
// which the request refuses as the window's field would be.
std::optional<std::int64_t> ReadPiecesArgument(std::string_view text);

// LINES: a signed 32-bit whole number, as the window's number field holds;
// nothing when the text is not one.
std::optional<std::int32_t> ReadLinesArgument(std::string_view text);

// --line-endings: "crlf" (as the window writes them) or "keep".
std::optional<LineEndings> ReadLineEndingsArgument(std::string_view text);

// --recovery: N, a whole number of lost pieces from 1 ("2"), or P%, a
// percentage of the input from 1 to 100 ("10%"); nothing when the text is
// neither. Whether the split has pieces enough for N is the request's to say.
std::optional<RecoveryAmount> ReadRecoveryArgument(std::string_view text);

// What the window's input picker puts into the output directory field: the
// folder of the input's absolute path, with a trailing delimiter. A bare
// "x.bin" gives the current folder, never the root.
std::string DefaultOutputDir(std::string_view inputPath);

}  // namespace tavrin
