// Path text rules shared by every operation: file name part, directory part,
// extension and trailing delimiter. Paths are byte strings exactly as the
// file system holds them; no encoding is assumed.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The one switch between the two path grammars. Windows paths use "\" and a
// drive prefix ending in ":", and take "/" for "\" as the system does;
// POSIX paths use "/" only.
enum class PathStyle { Posix, Windows };

// This system's grammar (path_rules_<system>.cpp).
extern const PathStyle kNativePathStyle;

char PathDelimiter(PathStyle style = kNativePathStyle);

// What follows the last delimiter (or drive colon); the whole text without one.
std::string FileNamePart(std::string_view path, PathStyle style = kNativePathStyle);

// The text up to the last delimiter, without that delimiter unless it is a
// root ("/", "\", "C:\") or follows another delimiter. Empty when there is none.
std::string DirectoryPart(std::string_view path, PathStyle style = kNativePathStyle);

// From the last "." of the file name part to its end, dot included; else empty.
std::string ExtensionOf(std::string_view path, PathStyle style = kNativePathStyle);

// The text with a delimiter appended unless it already ends with one
// ("\" on Windows, where a "/" at the end counts as one too).
std::string WithTrailingDelimiter(std::string_view path, PathStyle style = kNativePathStyle);

// A file name as this system compares names: on Windows, whose file
// systems ignore letter case, with its letters A to Z made small; on POSIX
// systems the name itself, letter case counting.
std::string FileNameKey(std::string_view name, PathStyle style = kNativePathStyle);

// Whether the two names name one file in one folder, by FileNameKey.
bool SameFileName(std::string_view a, std::string_view b, PathStyle style = kNativePathStyle);

// Whether the name begins with the prefix, by FileNameKey.
bool FileNameStartsWith(std::string_view name, std::string_view prefix,
                        PathStyle style = kNativePathStyle);

// The order of names by FileNameKey, for maps and sets of this system's
// names: names that differ only where the system does not look are one.
struct FileNameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// Whether a name read from a file that came from anyone (a manifest,
// recovery data) may be used as the name of a file beside that file: a name
// and not a place. Not empty, "." or ".."; no "/", "\\", ":" or control
// character; nothing this system reads as a device or trims to another
// name (on Windows "NUL.txt", "a.").
bool IsBareFileName(std::string_view name);

// A name read from someone's file as a message may show it: control
// characters (a line break, a terminal's escape) as "\x1b" and the like,
// so that it can neither break the message's line nor act on a terminal.
std::string PrintableName(std::string_view name);

// Whether this system reads the name as something else than a file of that
// name (Windows' device names, a name it trims); never on POSIX systems.
bool IsReservedName(std::string_view name);

}  // namespace tavrin
