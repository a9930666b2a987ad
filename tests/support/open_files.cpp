/*
 * Checks that an operation let go of its files. On POSIX, the process's descriptors in
 * /proc/self/fd are counted at construction and again in AllClosed. On Windows the count is always
 * 0, and each named file is instead opened with no sharing, which fails with a sharing violation
 * while any other handle holds it.
 */
#include "open_files.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "wide_text_windows.h"
#else
#include <filesystem>
#include <iterator>
#endif

namespace tavrin::testing {
namespace {

#if defined(_WIN32)

std::size_t OpenCount() {
    return 0;  // not asked on Windows: see AllClosed
}

bool Closed(const std::string& path) {
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Any other failure, such as a missing file, counts as closed.
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return true;
}

#else

std::size_t OpenCount() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

bool Closed(const std::string&) {
    return true;  // the count tells
}

#endif

}  // namespace

OpenFileCheck::OpenFileCheck() : openAtStart_(OpenCount()) {}

bool OpenFileCheck::AllClosed(const std::vector<std::string>& files) const {
    for (const std::string& file : files) {
        if (!Closed(file)) return false;
    }
    return OpenCount() == openAtStart_;
}

}  // namespace tavrin::testing
