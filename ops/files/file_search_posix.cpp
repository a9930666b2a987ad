// Directory searches on POSIX systems: stat, readdir and fnmatch, with
// letter case as the file system has it.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

// What a search tells of one entry, links followed; size stays 0 unless the entry is a regular
// file.
struct FoundEntry {
    bool isRegularFile = false;
    std::int64_t size = 0;
};

// None when stat fails, for a missing name, a dangling link or a folder that cannot be searched.
std::optional<FoundEntry> StatEntry(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FoundEntry entry;
    entry.isRegularFile = S_ISREG(info.st_mode);
    entry.size = entry.isRegularFile ? static_cast<std::int64_t>(info.st_size) : 0;
    return entry;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Turns a name with only "*" and "?" as wildcards into an fnmatch pattern.
std::string ToFnmatchPattern(std::string_view name) {
    std::string pattern;
    for (char c : name) {
        // Escapes these so fnmatch reads them literally: "a[1]*.txt" becomes "a\[1\]*.txt", with
        // "*" and "?" the only wildcards left.
        if (c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The first entry the search finds, as a directory search would report it.
std::optional<FoundEntry> FindFirst(std::string_view pattern) {
    const std::string name = FileNamePart(pattern);
    // Without a wildcard the path is only stat'ed, no folder read.
    if (!HasWildcard(name)) return StatEntry(std::string(pattern));
    // "*" and "?" may be part of a real name here; that entry matches first.
    if (auto literal = StatEntry(std::string(pattern))) return literal;

    // Everything before the file name part, separator included, so joining it with an entry's name
    // gives a path to stat.
    const std::string dirPart(pattern.substr(0, pattern.size() - name.size()));
    const std::string dir = dirPart.empty() ? std::string(".") : dirPart;
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return std::nullopt;
    const std::string fnPattern = ToFnmatchPattern(name);
    std::optional<FoundEntry> found;
    // Entries come in readdir's order, so the first match is the folder's own first, not a sorted
    // one.
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        // No flags: "*" and "?" match a leading dot as well.
        if (::fnmatch(fnPattern.c_str(), entry->d_name, 0) != 0) continue;
        // An entry that cannot be stat'ed is passed over; the first that can ends the search, even
        // when it is a folder rather than a file.
        found = StatEntry(dirPart + entry->d_name);
        if (found) break;
    }
    ::closedir(stream);
    return found;
}

}  // namespace

bool FileExists(std::string_view pattern) {
    const auto found = FindFirst(pattern);
    return found && found->isRegularFile;
}

std::optional<std::int64_t> RegularFileSize(std::string_view path) {
    if (path.empty()) return std::nullopt;
    const std::optional<FoundEntry> entry = StatEntry(std::string(path));
    if (!entry || !entry->isRegularFile) return std::nullopt;
    return entry->size;
}

bool EntryExists(std::string_view path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link counts.
    return !path.empty() && ::lstat(std::string(path).c_str(), &info) == 0;
}

bool DirectoryExists(std::string_view path) {
    struct stat info {};
    return !path.empty() && ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFolderItself(std::string_view path) {
    struct stat info {};
    // lstat sees a link to a folder as a link, giving false.
    return !path.empty() && ::lstat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t FileSizeOf(std::string_view pattern) {
    const auto found = FindFirst(pattern);
    return found ? found->size : 0;
}

bool AnyEntryNameContains(std::string_view directory, std::string_view fragment) {
    const std::string dir = directory.empty() ? std::string(".") : std::string(directory);
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return false;
    // ASCII folding only: the bytes of other letters are compared as they are.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto sameLetter = [&fold](char a, char b) { return fold(a) == fold(b); };
    bool contains = false;
    // "." and ".." are searched too, so an empty fragment or "." is found in every folder that
    // opens.
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (std::search(name.begin(), name.end(), fragment.begin(), fragment.end(), sameLetter) !=
            name.end()) {
            contains = true;
            break;
        }
    }
    ::closedir(stream);
    return contains;
}

std::vector<std::string> EntryNamesIn(std::string_view folder) {
    std::vector<std::string> names;
    // The temporary string lives to the end of this statement, so its c_str stays valid through
    // opendir.
    DIR* dir = ::opendir(folder.empty() ? "." : std::string(folder).c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // Sorted by byte value, independent of the folder's own order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavrin
