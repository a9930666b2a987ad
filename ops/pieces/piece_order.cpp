#include "ops/pieces/piece_order.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"

namespace tavrin {
namespace {

bool NumberLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The numbers of the pieces of one split, smallest first, each with the
// index of its path; nothing when the paths are not the pieces of one split
// or a number occurs twice.
std::optional<std::vector<std::pair<std::string, std::size_t>>> NumbersOfOneSplit(
    const std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::size_t>> numbers;  // number, index in paths
    numbers.reserve(paths.size());
    std::optional<std::string> tail;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::optional<PieceName> piece = ParsePieceName(paths[i]);
        if (!piece) return std::nullopt;
        if (!tail) tail = piece->tail;
        if (piece->tail != *tail) return std::nullopt;
        numbers.emplace_back(std::move(piece->number), i);
    }
    std::sort(numbers.begin(), numbers.end(),
              [](const auto& a, const auto& b) { return NumberLess(a.first, b.first); });
    const auto same = [](const auto& a, const auto& b) { return a.first == b.first; };
    if (std::adjacent_find(numbers.begin(), numbers.end(), same) != numbers.end()) {
        return std::nullopt;
    }
    return numbers;
}

// The decimal number one larger; numbers may be longer than any integer type.
std::string NextNumber(std::string number) {
    for (std::size_t i = number.size(); i-- > 0;) {
        if (number[i] != '9') {
            ++number[i];
            return number;
        }
        number[i] = '0';
    }
    return "1" + number;
}

}  // namespace

std::vector<std::string> InPieceOrder(std::vector<std::string> paths) {
    const auto numbers = NumbersOfOneSplit(paths);
    if (!numbers) return paths;
    std::vector<std::string> ordered;
    ordered.reserve(paths.size());
    for (const auto& [number, index] : *numbers) ordered.push_back(std::move(paths[index]));
    return ordered;
}

std::optional<std::string> FirstMissingPiece(const std::vector<std::string>& paths) {
    const auto numbers = NumbersOfOneSplit(paths);
    if (!numbers || numbers->empty()) return std::nullopt;
    std::string expected = "1";
    const std::string* besidePath = &paths[numbers->front().second];
    for (const auto& [number, index] : *numbers) {
        if (number != expected) {
            const std::string name = FileNamePart(*besidePath);
            const std::string tail = name.substr(name.find('-'));
            return besidePath->substr(0, besidePath->size() - name.size()) + expected + tail;
        }
        besidePath = &paths[index];
        expected = NextNumber(expected);
    }
    return std::nullopt;
}

}  // namespace tavrin
