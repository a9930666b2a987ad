// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.
#include <signal.h>

#include <atomic>
#include <csignal>
#include <iterator>

#include "cli/interrupt.h"

namespace tavrin {
namespace {

// Set from the signal handler, where only a lock-free atomic is safe.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The signal that asked; Ctrl+C's number until then.
std::atomic<int> g_signal{SIGINT};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kStopSignals)];

void OnInterrupt(int signal) {
    g_signal = signal;
    g_requested = true;
}

}  // namespace

InterruptRequests::InterruptRequests() {
    g_requested = false;
    g_signal = SIGINT;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on; the operation looks at the request
    // between chunks. The handler gives way to the default after one signal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &action, &g_previous[i]);
        // Ignored on purpose (nohup, a background job): it stays ignored.
        if (g_previous[i].sa_handler == SIG_IGN) {
            ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
        }
    }
}

InterruptRequests::~InterruptRequests() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
}

bool InterruptRequests::Requested() const {
    return g_requested;
}

int InterruptRequests::ExitStatus() const {
    return 128 + g_signal;
}

}  // namespace tavrin
