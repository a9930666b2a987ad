#include "ops/pieces/piece_name.h"

#include <algorithm>

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits as our splits write numbers: no leading zeros.
bool IsPlainNumber(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
    return text.size() == 1 || text.front() != '0';
}

// The base of "<base>-<counter>-<XYZ>", or nothing when the text has
// another shape.
std::optional<std::string_view> BaseOfStem(std::string_view stem) {
    constexpr std::size_t kLetters = 3;
    if (stem.size() < kLetters + 1) return std::nullopt;
    const std::string_view letters = stem.substr(stem.size() - kLetters);
    if (!std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'A' && c <= 'O'; })) {
        return std::nullopt;
    }
    std::string_view rest = stem.substr(0, stem.size() - kLetters);
    if (rest.back() != '-') return std::nullopt;
    rest.remove_suffix(1);
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    if (!IsPlainNumber(rest.substr(dash + 1))) return std::nullopt;
    return rest.substr(0, dash);
}

// What follows "<n>-" in the name of a piece: the stem, or the stem and the
// extension of its base.
bool IsPieceTail(std::string_view tail) {
    if (BaseOfStem(tail)) return true;
    const std::string extension = ExtensionOf(tail);
    if (extension.empty() || extension.size() >= tail.size()) return false;
    const std::optional<std::string_view> base =
        BaseOfStem(tail.substr(0, tail.size() - extension.size()));
    return base && ExtensionOf(*base) == extension;
}

struct Piece {
    std::string number;  // decimal, no leading zeros, so shorter means smaller
    std::string tail;
};

std::optional<Piece> AsPiece(const std::string& path) {
    const std::string name = FileNamePart(path);
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos) return std::nullopt;
    Piece piece{name.substr(0, dash), name.substr(dash + 1)};
    if (!IsPlainNumber(piece.number) || piece.number == "0") return std::nullopt;
    if (!IsPieceTail(piece.tail)) return std::nullopt;
    return piece;
}

}  // namespace

std::optional<PieceName> ParsePieceName(std::string_view path) {
    const std::optional<Piece> piece = AsPiece(std::string(path));
    if (!piece) return std::nullopt;
    if (BaseOfStem(piece->tail)) return PieceName{piece->number, piece->tail, piece->tail};
    const std::size_t extension = ExtensionOf(piece->tail).size();
    return PieceName{piece->number, piece->tail.substr(0, piece->tail.size() - extension),
                     piece->tail};
}

std::string BaseOfPieceStem(std::string_view stem) {
    return std::string(BaseOfStem(stem).value_or(stem));
}

}  // namespace tavrin
