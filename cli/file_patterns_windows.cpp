#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "cli/file_patterns.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {
namespace {

// The names the system's search finds for the pattern (its own wildcard
// rules, letter case ignored), "." and ".." left out, in name order.
std::vector<std::string> Matches(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    const std::string folder = pattern.substr(0, pattern.size() - FileNamePart(pattern).size());
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(folder + Utf8FromWide(name));
    } while (::FindNextFileW(search, &data) != 0);
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ExpandFilePatterns(std::vector<std::string> operands) {
    std::vector<std::string> expanded;
    for (std::string& operand : operands) {
        const std::vector<std::string> names =
            FileNamePart(operand).find_first_of("*?") == std::string::npos
                ? std::vector<std::string>{}
                : Matches(operand);
        if (names.empty()) {
            expanded.push_back(std::move(operand));
        } else {
            expanded.insert(expanded.end(), names.begin(), names.end());
        }
    }
    return expanded;
}

}  // namespace tavrin
