#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif

namespace tavrin {
namespace {

// Set from the signal handler (POSIX) or the console's control thread
// (Windows); a lock-free atomic is safe for both.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The signal that asked (POSIX); Ctrl+C's number until then.
std::atomic<int> g_signal{SIGINT};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

#if defined(_WIN32)

namespace {

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The second press falls through to the default handler, which ends the program.
    if (g_requested.exchange(true)) return FALSE;
    return TRUE;
}

}  // namespace

InterruptRequests::InterruptRequests() {
    g_requested = false;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptRequests::~InterruptRequests() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

#else

namespace {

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

#endif

bool InterruptRequests::Requested() const {
    return g_requested;
}

int InterruptRequests::ExitStatus() const {
    return 128 + g_signal;
}

}  // namespace tavrin
