// The names our splits give their pieces, and what they tell: the piece's
// number and the stem of its split.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// A piece name is "<n>-<stem>" (split by size) or "<n>-<stem><ext>" (split
// by lines), where n is a decimal number from 1 without leading zeros, of
// any length; the stem is "<base>-<counter>-<XYZ>" with a non-empty base, a
// decimal counter without leading zeros and three capitals "A" to "O"; and
// ext is the extension of base. "One split" means every name has the same
// text after "<n>-", byte for byte (letter case counts).

// The parts of a piece name.
struct PieceName {
    std::string number;  // decimal, from 1, no leading zeros
    std::string stem;    // "<base>-<counter>-<XYZ>", without the extension
    std::string tail;    // all that follows "<n>-": the stem and any extension
};

// The number and stem of the file name part of path, when that is a piece
// name; nothing otherwise.
std::optional<PieceName> ParsePieceName(std::string_view path);

// The input's file name a stem was made from: "<base>" of
// "<base>-<counter>-<XYZ>". The stem must be one, as ParsePieceName gives.
std::string BaseOfPieceStem(std::string_view stem);

}  // namespace tavrin
