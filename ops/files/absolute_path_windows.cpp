// The system's own rules, through GetFullPathNameW: the C++ library's take
// on Windows paths puts "\\server\share\x.bin" on the current drive
// ("C:\server\share\x.bin") and mangles "\\?\" paths.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/absolute_path.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {

std::string AbsolutePath(std::string_view path) {
    // Taken by the system as written, "." and ".." steps included: already
    // as absolute as it gets.
    if (path.empty() || path.starts_with("\\\\?\\")) return std::string(path);
    const std::wstring wide = WideFromUtf8(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return std::string(path);
        if (length < full.size()) {
            full.resize(length);
            return Utf8FromWide(full);
        }
        full.resize(length);  // the size needed, terminator included
    }
}

}  // namespace tavrin
