#include "interrupt.h"

#include <atomic>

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

struct sigaction g_previous;

void OnInterrupt(int) {
    g_requested = true;
}

}  // namespace

InterruptRequests::InterruptRequests() {
    g_requested = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on; the operation looks at the request
    // between chunks. The handler gives way to the default after one press.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, &g_previous);
}

InterruptRequests::~InterruptRequests() {
    ::sigaction(SIGINT, &g_previous, nullptr);
}

#endif

bool InterruptRequests::Requested() const {
    return g_requested;
}

}  // namespace tavrin
