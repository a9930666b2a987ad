// Our strings are UTF-8; the Windows API takes UTF-16 where it takes names,
// so that any name works whatever the code page. Used by the Windows
// platform files only.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// UTF-16 for a UTF-8 text. Bytes that are not UTF-8 become U+FFFD, which no
// existing name holds, so a search finds nothing and an open fails.
std::wstring WideFromUtf8(std::string_view text);

// UTF-8 for a UTF-16 text; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The text in upper case as the system maps it for every language alike,
// so that names compare as the file system compares them ("ä" as "Ä").
std::wstring FileSystemUpperCase(std::wstring_view text);

}  // namespace tavrin
