// Directory searches behind the input checks and the piece stem.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// True when the first entry matching the pattern is a regular file. The file
// name part may hold the wildcards "*" and "?"; every other character,
// "[" included, stands for itself. Letter case counts as the file system
// counts it: exactly on POSIX systems, not at all on Windows. Links are
// followed.
bool FileExists(std::string_view pattern);

// The size of the regular file the path names (links followed), read as a
// name alone: "*" and "?" stand for themselves. None when nothing has the
// name or it is no regular file (a folder, a FIFO, a device). What a
// stranger's name is checked with, where a wildcard must not find another file.
std::optional<std::int64_t> RegularFileSize(std::string_view path);

// True when something of whatever kind has that name (a link to nothing
// too); a name the system cannot even look up (wildcards on Windows) names
// nothing.
bool EntryExists(std::string_view path);

// True when the text names an existing directory (links followed).
bool DirectoryExists(std::string_view path);

// True when the text names a directory itself: not a link to one (nor, on
// Windows, a junction or any other reparse point). A folder a stranger's
// file names below the user's may be followed only when it is one.
bool IsFolderItself(std::string_view path);

// The size in bytes of the first entry matching the pattern; 0 when nothing
// matches or the entry is not a regular file.
std::int64_t FileSizeOf(std::string_view pattern);

// True when any entry of the directory, of whatever kind, holds the fragment
// somewhere in its name, letter case ignored. A missing directory holds nothing.
bool AnyEntryNameContains(std::string_view directory, std::string_view fragment);

// The names of the folder's entries ("." and ".." left out), sorted; none
// when the folder cannot be read.
std::vector<std::string> EntryNamesIn(std::string_view folder);

}  // namespace tavrin
