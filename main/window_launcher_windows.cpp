/*
 * Starts tavrin-window.exe from the running program's own folder as a separate process. The
 * command line is rebuilt from the UTF-8 arguments after the first, each quoted for the C
 * runtime's parser. It returns 0 at once, without waiting for the program, or prints why the start
 * failed and returns 1.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "file_errors.h"
#include "wide_text_windows.h"
#include "window_launcher.h"

namespace tavrin {
namespace {

// One argument quoted so that the C runtime's parser gives it back as it is:
// backslashes are literal except before a quote.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument is quoted as well, since it would otherwise vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote, so two
        // backslashes then a quote become five backslashes then the quote.
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so that the closing quote stays a quote: an argument ending
    // in "my dir\" ends in two backslashes before it.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return L".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call is repeated.
        path.resize(path.size() * 2);
    }
    const std::size_t delimiter = path.find_last_of(L"\\/");
    // With no separator, as when the call failed, the current folder is used.
    return delimiter == std::wstring::npos ? L"." : path.substr(0, delimiter);
}

}  // namespace

int RunWindowProgram(char** argv) {
    const std::wstring program = OwnFolder() + L"\\tavrin-window.exe";
    std::wstring commandLine = Quoted(program);
    for (char** argument = argv + 1; *argument != nullptr; ++argument) {
        commandLine += L' ';
        commandLine += Quoted(WideFromUtf8(*argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &process)) {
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
