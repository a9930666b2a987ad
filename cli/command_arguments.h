// What the command line's arguments mean to the requests of the window's
// three operations, so that the requests' own checks and texts apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ops/files/absolute_path.h"  // AbsolutePath, for the outputs named
#include "ops/split/split_by_size.h"

namespace tavrin {

// SIZE as the split request takes it: the text of the size field and the
// unit chosen beside it.
struct SizeArgument {
    std::string sizeText;
    SizeUnit unit = SizeUnit::Bytes;
};

// "100" is bytes; a last letter K, M or G (or k, m, g) picks the unit and
// the rest is the size text. Anything else stays in the size text, for the
// request to refuse with its notice.
SizeArgument ReadSizeArgument(std::string_view text);

// LINES: a signed 32-bit whole number, as the window's number field holds;
// nothing when the text is not one.
std::optional<std::int32_t> ReadLinesArgument(std::string_view text);

// PERCENT of --recovery: a whole number from 1 to 100, with or without a
// "%" after it ("10", "10%"); nothing when the text is not one.
std::optional<int> ReadPercentArgument(std::string_view text);

// What the window's input picker puts into the output directory field: the
// folder of the input's absolute path, with a trailing delimiter. A bare
// "x.bin" gives the current folder, never the root.
std::string DefaultOutputDir(std::string_view inputPath);

}  // namespace tavrin
