/*
 * Starts tavrin-window.exe from the folder this executable sits in, then returns at once.
 * OwnFolder finds that folder. Each argument after argv[0] is turned back into UTF-16, quoted and
 * joined into one command line, and CreateProcessW starts the program with it. A failure is
 * reported on stderr with status 1.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "launcher/argument_quoting_windows.h"
#include "launcher/window_launcher.h"
#include "ops/files/file_errors.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {
namespace {

std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer's size means the name was cut short, so the buffer doubles
        // and the call repeats: a 300-character path gives 260 at first, then 300 in a
        // 520-character buffer.
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return L".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t delimiter = path.find_last_of(L"\\/");
    return delimiter == std::wstring::npos ? L"." : path.substr(0, delimiter);
}

}  // namespace

int RunWindowProgram(char** argv) {
    const std::wstring program = OwnFolder() + L"\\tavrin-window.exe";
    std::wstring commandLine = QuotedArgument(program);
    // argv[0] is skipped; the window program's own quoted path stands first instead.
    for (char** argument = argv + 1; *argument != nullptr; ++argument) {
        commandLine += L' ';
        commandLine += QuotedArgument(WideFromUtf8(*argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        const std::string reason = ReasonText(static_cast<int>(::GetLastError()));
        std::fprintf(stderr, "tavrin: cannot start the window program: %s\n", reason.c_str());
        return 1;
    }
    // A window program of its own: the console is not kept waiting for it.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}

}  // namespace tavrin
