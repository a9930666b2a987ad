/*
 * Lists a folder's entry names through the wide-character find functions, converting each to UTF-8
 * and sorting them, with an empty folder meaning the current one.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "ops/recovery/folder_entries.h"
#include "path_rules.h"
#include "wide_text_windows.h"

namespace tavrin {

std::vector<std::string> EntryNamesIn(std::string_view folder) {
    std::vector<std::string> names;
    // The folder with a delimiter and "*" matches every entry in it.
    const std::string pattern = WithTrailingDelimiter(folder.empty() ? "." : folder) + "*";
    WIN32_FIND_DATAW data;
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW already returns the first entry, so the loop takes it before asking for the
    // next.
    do {
        const std::string name = Utf8FromWide(data.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &data) != 0);
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavrin
