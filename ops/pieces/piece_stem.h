// The name fragment that every piece of one split carries.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// baseName + "-" + attempt number + "-" + three letters from "A" to "O",
// the first such candidate that no entry of outputDir holds anywhere in its
// name (letter case ignored), so that a split never overwrites a file.
std::string UniquePieceStem(std::string_view baseName, std::string_view outputDir);

}  // namespace tavrin
