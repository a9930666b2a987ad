// The check of a split's pieces against their manifest, writing nothing:
// what `tavrin check` prints, and what the window may show.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/manifest.h"

namespace tavrin {

enum class PieceState {
    Intact,
    Damaged,
    Missing,
    NotRegularFile,  // a folder, a FIFO, a device under the piece's name
    NotListed,       // a piece of the split beside the manifest that it does not list
};

struct PieceCheck {
    std::string path;  // beside the manifest
    PieceState state;
};

// Every piece the manifest lists, in its order, hashed where it lies (on
// every core, many at once). Pieces beside it that it does not list are the
// set's to say (ops/sets). Throws FileOpenError and StreamReadError for a
// piece that is there but cannot be read.
std::vector<PieceCheck> CheckPieces(const Manifest& manifest);

// The same, each check given to report as soon as it and those before it
// are known, in the same order; throws as above once the checks before the
// piece that cannot be read are reported.
void CheckPieces(const Manifest& manifest, const std::function<void(const PieceCheck&)>& report);

// "<path>: OK", "damaged", "missing", "not a regular file" or "not listed",
// the path escaped as sha256sum -c escapes it (a line that starts with "\"
// when the path holds a "\" that is no delimiter, a line feed or a carriage
// return), and any other control character as "\x<two hex digits>", so that
// no name reaches a terminal as its escape sequence.
std::string PieceCheckLine(const PieceCheck& check);

// "<path>: <verdict>", the path escaped as above: any line of a check.
std::string CheckLine(std::string_view path, std::string_view verdict);

}  // namespace tavrin
