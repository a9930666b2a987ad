// How one program hands its arguments to another on Windows: as one command
// line, which the started program splits again.
#pragma once

#include <string>

namespace tavrin {

// The argument quoted so that the system's parser (CommandLineToArgvW, the C
// runtime's, Qt's) gives it back exactly: backslashes are literal except
// before a quote.
std::wstring QuotedArgument(const std::wstring& argument);

}  // namespace tavrin
