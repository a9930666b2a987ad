// The names in a folder, for finding a set's recovery files. One file per
// system behind this header. Internal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The names of the folder's entries ("." and ".." left out), sorted; empty
// when the folder cannot be read.
std::vector<std::string> EntryNamesIn(std::string_view folder);

}  // namespace tavrin
