// A window program on Windows is given no standard error to hold (neither
// by Explorer nor by tavrin.exe), and no library below Qt writes there:
// nothing is held.
#include <cstdlib>

#include "ops/files/held_standard_error.h"

namespace tavrin {

HeldStandardError::HeldStandardError() = default;

HeldStandardError::~HeldStandardError() = default;

void HeldStandardError::passOn() {}

void HeldStandardError::endProgram(const char* text, int status) {
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace tavrin
