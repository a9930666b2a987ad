#include "ops/files/wildcard_match.h"

namespace tavrin {
namespace {

// The bytes of the UTF-8 sequence that starts there (1 for a stray byte).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length < text.size() - at ? length : text.size() - at;
}

// "*" and "?" alone, trying each "*" on ever longer runs; a later "*" takes
// over from an earlier one, so no run is tried twice.
bool MatchesStarsAndMarks(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t afterStar = std::string_view::npos;  // where the pattern goes on after the last "*"
    std::size_t starRunEnd = 0;                      // where the name goes on after that "*"'s run
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            afterStar = ++p;
            starRunEnd = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += CharacterLength(name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (afterStar != std::string_view::npos) {
            starRunEnd += CharacterLength(name, starRunEnd);
            n = starRunEnd;
            p = afterStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesWildcards(std::string_view name, std::string_view pattern) {
    const std::size_t end = pattern.find_last_not_of(". ");
    pattern = end == std::string_view::npos ? std::string_view() : pattern.substr(0, end + 1);
    if (MatchesStarsAndMarks(name, pattern)) return true;
    return pattern.ends_with(".*") &&
           MatchesStarsAndMarks(name, pattern.substr(0, pattern.size() - 2));
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace tavrin
