/*
 * The operands come back as given, in the same order.
 */
#include "cli/file_patterns.h"

namespace tavrin {

std::vector<std::string> ExpandFilePatterns(std::vector<std::string> operands) {
    return operands;
}

}  // namespace tavrin
