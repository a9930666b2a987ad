#include "ops/files/write_signals.h"

namespace tavrin {

// Windows raises no signal for a full disk or a closed pipe: the write
// itself fails.
void IgnoreSignalsThatEndWrites() {}

}  // namespace tavrin
