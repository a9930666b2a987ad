// File names against the wildcards "*" and "?" as Windows users type them,
// matched against the name itself: the system's own search also tries each
// pattern on the short 8.3 alias a name may have, so that "*.bin" there
// finds "b.binx" (alias "BBINX~1.BIN"), which nobody asking for "*.bin"
// means.
#pragma once

#include <string_view>

namespace tavrin {

// True when the name matches the pattern. "*" stands for any run of
// characters (none, and dots too), "?" for exactly one character (a whole
// UTF-8 sequence). A pattern that ends in ".*" also matches the name without
// that dot, as the system's shells have it ("*.*" every name, "notes.*"
// also "notes"); dots and blanks at the pattern's end are dropped, as the
// system drops them from every name it is given ("notes." names "notes").
// Every other character stands for itself, byte for byte: where the file
// system ignores letter case, the caller gives both texts in one case.
bool MatchesWildcards(std::string_view name, std::string_view pattern);

// True when the text holds "*" or "?".
bool HasWildcards(std::string_view text);

}  // namespace tavrin
