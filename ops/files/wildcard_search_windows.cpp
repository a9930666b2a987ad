#include "ops/files/wildcard_search_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"
#include "ops/files/wildcard_match.h"

namespace tavrin {

std::vector<ListedEntry> WildcardMatches(std::string_view pattern) {
    std::vector<ListedEntry> matches;
    const std::string name = FileNamePart(pattern);
    const std::string folder(pattern.substr(0, pattern.size() - name.size()));
    // The whole folder, matched here: the system's search with the pattern
    // would leave out nothing we match, but would add what only an alias
    // matches.
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return matches;
    const std::string wanted = Utf8FromWide(FileSystemUpperCase(WideFromUtf8(name)));
    do {
        const std::wstring_view found = data.cFileName;
        if (found == L"." || found == L"..") continue;
        if (!MatchesWildcards(Utf8FromWide(FileSystemUpperCase(found)), wanted)) continue;
        matches.push_back({std::wstring(found), data.dwFileAttributes,
                           static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) |
                                                     data.nFileSizeLow)});
    } while (::FindNextFileW(search, &data) != 0);
    ::FindClose(search);
    return matches;
}

}  // namespace tavrin
