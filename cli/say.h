// What the command line writes on standard error: every line after the
// program's name, as GNU tools do, so that a line in a log says who wrote it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Writes each line of the text (one, or several split at line breaks; a
// last line break ends the last line) on standard error after "tavrin: ";
// nothing for an empty text.
void Say(std::string_view text);

// The same for each text in turn.
void Say(const std::vector<std::string>& texts);

// "\"text\"", for the names in messages, control characters shown as
// their codes.
std::string QuotedName(std::string_view text);

}  // namespace tavrin
