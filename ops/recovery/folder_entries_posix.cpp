/*
 * Lists a folder's entry names through opendir and readdir, with an empty folder meaning the
 * current one, and sorts them because readdir gives no set order.
 */
#include <dirent.h>

#include <algorithm>
#include <string>

#include "ops/recovery/folder_entries.h"

namespace tavrin {

std::vector<std::string> EntryNamesIn(std::string_view folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : std::string(folder).c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // Plain byte order, so names differing only in case sort apart.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavrin
