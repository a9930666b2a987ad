#include <algorithm>

#include "cli/file_patterns.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"
#include "ops/files/wildcard_match.h"
#include "ops/files/wildcard_search_windows.h"

namespace tavrin {
namespace {

// The entries the pattern matches by their own names (never through their
// 8.3 aliases; letter case ignored), each in the pattern's folder, in name
// order.
std::vector<std::string> Matches(const std::string& pattern) {
    std::vector<std::string> names;
    const std::string folder = pattern.substr(0, pattern.size() - FileNamePart(pattern).size());
    for (const ListedEntry& entry : WildcardMatches(pattern)) {
        names.push_back(folder + Utf8FromWide(entry.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ExpandFilePatterns(std::vector<std::string> operands) {
    std::vector<std::string> expanded;
    for (std::string& operand : operands) {
        const std::vector<std::string> names =
            HasWildcards(FileNamePart(operand)) ? Matches(operand) : std::vector<std::string>{};
        if (names.empty()) {
            expanded.push_back(std::move(operand));
        } else {
            expanded.insert(expanded.end(), names.begin(), names.end());
        }
    }
    return expanded;
}

}  // namespace tavrin
