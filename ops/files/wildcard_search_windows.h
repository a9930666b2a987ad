// Wildcard searches on Windows that go by the names themselves (see
// wildcard_match.h), where the system's own search would also match the
// short 8.3 aliases. Used by the Windows platform files only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One entry as the system's listing of a folder gives it.
struct ListedEntry {
    std::wstring name;             // its own name, never the 8.3 alias
    std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_...
    std::int64_t size = 0;
};

// The entries of the pattern's folder whose name matches the pattern's
// file name part by MatchesWildcards, letter case ignored as the file
// system ignores it, in the order the system lists them; "." and ".." left
// out. Nothing for a folder that cannot be listed.
std::vector<ListedEntry> WildcardMatches(std::string_view pattern);

}  // namespace tavrin
