/*
 * Ignores SIGXFSZ and SIGPIPE, so such writes fail with errors instead.
 */
#include <csignal>

#include "ops/files/write_signals.h"

namespace tavrin {

void IgnoreSignalsThatEndWrites() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tavrin
