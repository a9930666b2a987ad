// Directory searches on Windows: the system's own search, with its wildcard
// rules and its indifference to letter case.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <optional>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/files/wide_text_windows.h"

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

// The first entry the search finds. The file name part may hold "*" and
// "?"; the system matches them and ignores letter case.
std::optional<FoundEntry> FindFirst(std::string_view pattern) {
    if (pattern.empty()) return std::nullopt;
    const std::wstring wide = WideFromUtf8(pattern);
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(wide.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(search);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: what counts is what it leads to.
        const std::string name = FileNamePart(pattern);
        const std::wstring dir = WideFromUtf8(pattern.substr(0, pattern.size() - name.size()));
        return FollowLink(dir + data.cFileName);
    }
    FoundEntry entry;
    entry.isRegularFile = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (entry.isRegularFile) entry.size = SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    return entry;
}

// Upper case as the system maps it for every language alike, so that names
// compare as the file system compares them.
std::wstring UpperCase(const std::wstring& text) {
    if (text.empty()) return text;
    const int size = static_cast<int>(text.size());
    std::wstring upper(text.size(), L'\0');
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), size,
                                       upper.data(), size, nullptr, nullptr, 0);
    if (length <= 0) return text;
    upper.resize(static_cast<std::size_t>(length));
    return upper;
}

}  // namespace

bool FileExists(std::string_view pattern) {
    const auto found = FindFirst(pattern);
    return found && found->isRegularFile;
}

bool EntryExists(std::string_view path) {
    if (path.empty() || path.find_first_of("*?") != std::string_view::npos) return false;
    return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(std::string_view path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
    const std::wstring wanted = UpperCase(WideFromUtf8(fragment));
    bool contains = false;
    do {
        if (UpperCase(data.cFileName).find(wanted) != std::wstring::npos) {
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
