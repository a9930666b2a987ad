// Putting the pieces of one split back in their numbered order, whatever
// order a file dialog or a shell glob listed them in (1, 10, 11, 2, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// When the file name part of every path is a piece name of one and the same
// split (piece_name.h), the paths sorted by piece number; otherwise the
// paths as given. The paths stay as given when any name is no piece name, when the names
// carry different stems, or when a number occurs twice (two splits, or a
// file listed twice, cannot be put in one order). The folders are not
// compared: pieces moved apart still join in order. Gaps in the numbers are
// allowed here (FirstMissingPiece finds them). A single path or none is
// returned as it is.
std::vector<std::string> InPieceOrder(std::vector<std::string> paths);

// When the paths are pieces of one split (as InPieceOrder recognises them)
// whose numbers leave a gap, the path of the first piece missing: in the
// folder of the piece numbered just below it, or of piece 2 and up when
// piece 1 is missing. Nothing otherwise; a missing last piece cannot be told.
std::optional<std::string> FirstMissingPiece(const std::vector<std::string>& paths);

}  // namespace tavrin
