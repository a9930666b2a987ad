#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/wide_text_windows.h"
#include "tests/support/open_files.h"

namespace tavrin::testing {

// Windows has no list of a process's handles to read; each file is opened
// for itself alone instead, which fails while any other handle is open on it.
OpenFileCheck::OpenFileCheck() = default;

bool OpenFileCheck::NoneOpen(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const HANDLE handle = ::CreateFileW(WideFromUtf8(file).c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_SHARING_VIOLATION) return false;
            continue;
        }
        ::CloseHandle(handle);
    }
    return true;
}

bool OpenFileCheck::AllClosed(const std::vector<std::string>& files) const {
    return NoneOpen(files);
}

}  // namespace tavrin::testing
