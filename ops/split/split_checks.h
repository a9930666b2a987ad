// The checks both kinds of split make of their input and their output
// folder, each failure with the kind the command line words and the notice
// the window shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/split/split_refusal.h"

namespace tavrin {

// The input must be a regular file (wildcards allowed, as the window's
// check has always allowed them); else the notice given, with the kind
// that says what it is instead.
std::optional<SplitRefused> CheckInputFile(const std::string& path, std::string notice);

// The output folder must be a folder.
std::optional<SplitRefused> CheckOutputFolder(const std::string& folder);

// A numbered split of the file name NAME never replaces a file, nor writes
// its pieces beside files that would be read as part of its set: the
// first entry of the folder that bears such a name (IsNumberedSplitFileName)
// refuses it.
std::optional<SplitRefused> CheckNumberedNamesFree(const std::string& folder,
                                                   std::string_view name);

}  // namespace tavrin
