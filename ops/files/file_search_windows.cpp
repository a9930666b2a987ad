// Directory searches on Windows: the system's own search, with its
// indifference to letter case; wildcards go by the names themselves.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <optional>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"
#include "ops/files/wildcard_match.h"
#include "ops/files/wildcard_search_windows.h"

namespace tavrin {
namespace {

struct FoundEntry {
    bool isRegularFile = false;
    std::int64_t size = 0;
};

std::int64_t SizeOf(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
}

// What a link found by the search leads to, as opening it shows.
std::optional<FoundEntry> FollowLink(const std::wstring& path) {
    // Backup semantics let a folder be opened too; no access asked, so
    // nobody else's sharing is in the way.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    FoundEntry entry;
    entry.isRegularFile = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (entry.isRegularFile) entry.size = SizeOf(info.nFileSizeHigh, info.nFileSizeLow);
    return entry;
}

// The first entry the pattern names: with "*" or "?" in its file name part
// the first whose own name matches them, never one that only an 8.3 alias
// matches; without, the entry of that name, as opening it would find it.
std::optional<FoundEntry> FindFirst(std::string_view pattern) {
    if (pattern.empty()) return std::nullopt;
    std::wstring name;
    DWORD attributes = 0;
    std::int64_t size = 0;
    if (HasWildcards(FileNamePart(pattern))) {
        const std::vector<ListedEntry> matches = WildcardMatches(pattern);
        if (matches.empty()) return std::nullopt;
        name = matches.front().name;
        attributes = matches.front().attributes;
        size = matches.front().size;
    } else {
        WIN32_FIND_DATAW data{};
        const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return std::nullopt;
        ::FindClose(search);
        name = data.cFileName;
        attributes = data.dwFileAttributes;
        size = SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: what counts is what it leads to.
        const std::string_view folder =
            pattern.substr(0, pattern.size() - FileNamePart(pattern).size());
        return FollowLink(WideFromUtf8(folder) + name);
    }
    FoundEntry entry;
    entry.isRegularFile = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (entry.isRegularFile) entry.size = size;
    return entry;
}

}  // namespace

bool FileExists(std::string_view pattern) {
    const auto found = FindFirst(pattern);
    return found && found->isRegularFile;
}

std::optional<std::int64_t> RegularFileSize(std::string_view path) {
    // Wildcards in the name name nothing here: no file may hold them.
    if (path.empty() || HasWildcards(FileNamePart(path))) return std::nullopt;
    const std::optional<FoundEntry> entry = FindFirst(path);
    if (!entry || !entry->isRegularFile) return std::nullopt;
    return entry->size;
}

bool EntryExists(std::string_view path) {
    // Wildcards in the name name nothing; the "?" of a "\\?\" path is none.
    if (path.empty() || HasWildcards(FileNamePart(path))) return false;
    return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(std::string_view path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFolderItself(std::string_view path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::int64_t FileSizeOf(std::string_view pattern) {
    const auto found = FindFirst(pattern);
    return found ? found->size : 0;
}

bool AnyEntryNameContains(std::string_view directory, std::string_view fragment) {
    // An empty directory text stands for the current folder, as on POSIX.
    const std::string pattern =
        directory.empty() ? std::string("*") : WithTrailingDelimiter(directory) + "*";
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    const std::wstring wanted = FileSystemUpperCase(WideFromUtf8(fragment));
    bool contains = false;
    do {
        if (FileSystemUpperCase(data.cFileName).find(wanted) != std::wstring::npos) {
            contains = true;
            break;
        }
    } while (::FindNextFileW(search, &data) != 0);
    ::FindClose(search);
    return contains;
}

std::vector<std::string> EntryNamesIn(std::string_view folder) {
    std::vector<std::string> names;
    const std::string pattern = WithTrailingDelimiter(folder.empty() ? "." : folder) + "*";
    WIN32_FIND_DATAW data;
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8FromWide(data.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &data) != 0);
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavrin
