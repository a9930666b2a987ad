/*
 * Converts text between UTF-8 and UTF-16 and upper-cases wide text, all through the Windows API.
 */
#include "ops/files/wide_text_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>

namespace tavrin {

std::wstring WideFromUtf8(std::string_view text) {
    // Empty text, or text longer than the API's int lengths allow, gives an empty string.
    if (text.empty() || text.size() > INT_MAX) return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call, without a buffer, returns the length needed; a failed call gives 0 and so an
    // empty result.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring FileSystemUpperCase(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::wstring(text);
    const int size = static_cast<int>(text.size());
    std::wstring upper(text.size(), L'\0');
    // The buffer is as long as the input; a mapping that needs more fails, and the text returns
    // unchanged.
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size,
                                       upper.data(), size, nullptr, nullptr, 0);
    if (length <= 0) return std::wstring(text);
    upper.resize(static_cast<std::size_t>(length));
    return upper;
}

}  // namespace tavrin
