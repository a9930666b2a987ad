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
