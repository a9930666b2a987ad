// Stop requests on Windows: Ctrl+C and Ctrl+Break from the console.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/interrupt.h"

namespace tavrin {
namespace {

// Set from the console's control thread.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Shells show 130 for a stop by Ctrl+C, as on POSIX systems.
constexpr int g_signal = SIGINT;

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

bool InterruptRequests::Requested() const {
    return g_requested;
}

int InterruptRequests::ExitStatus() const {
    return 128 + g_signal;
}

}  // namespace tavrin
