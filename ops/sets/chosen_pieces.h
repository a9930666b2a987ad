// What the set finders share (set_finder.cpp for our splits,
// numbered_set_finder.cpp for the numbered sets of other tools): the
// chosen files held against the set's pieces, and the refusals' shapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/pieces/set_file_name.h"
#include "ops/sets/set_finder.h"

namespace tavrin {

using Named = std::vector<SetFileName>;

// "\"<full path>\"".
std::string Quoted(std::string_view path);
// The name in the folder (the current folder for none).
std::string PathIn(std::string_view folder, std::string_view name);
SetFinding Refusal(std::string text);

// The chosen files against the set's pieces: each file a piece once (or
// the contract, a recovery file of the set, or one of alsoOfTheSet); the
// contract alone, or one piece, stands for all; more pieces must be all of
// them. Then which pieces are missing, and which were left out.
SetFinding WithChosen(SplitSet set, const Named& chosen,
                      const std::vector<std::string>& alsoOfTheSet = {});

}  // namespace tavrin
