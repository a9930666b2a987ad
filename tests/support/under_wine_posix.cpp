/*
 * A POSIX build is never the Windows program under Wine, so the answer is always false.
 */
#include "tests/support/under_wine.h"

namespace tavrin::testing {

bool UnderWine() {
    return false;
}

}  // namespace tavrin::testing
