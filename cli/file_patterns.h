// The files a join is given, as a shell would hand them over. One of the
// places in cli/ that differ between POSIX and Windows (with interrupt.h
// and terminal.h).
#pragma once

#include <string>
#include <vector>

namespace tavrin {

// On Windows, whose shells pass "*" and "?" on as typed, every operand whose
// file name part holds them becomes the names it matches (by the rules of
// MatchesWildcards, on the names themselves, letter case ignored), in name
// order, each in the operand's folder; a pattern that matches nothing stays
// as it is (and is then a file that cannot be opened). On POSIX systems the shell
// has done this already, so the operands stay as they are.
std::vector<std::string> ExpandFilePatterns(std::vector<std::string> operands);

}  // namespace tavrin
