/*
 * Splits and compares path text under either grammar without touching the file system. The
 * separator tests feed LastSeparator, on which FileNamePart, DirectoryPart and ExtensionOf build.
 * KeyChar folds only A to Z under the Windows style, and every name comparison and FileNameOrder
 * go through it, so names with equal keys compare equal.
 */
#include "ops/files/path_rules.h"

#include <algorithm>

namespace tavrin {
namespace {

// Windows itself takes "/" for "\\" in paths, so a typed "C:/data/x.bin"
// must split where the system will.
bool IsDelimiter(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsSeparator(char c, PathStyle style) {
    // A drive colon separates the same way a delimiter does.
    return IsDelimiter(c, style) || (style == PathStyle::Windows && c == ':');
}

// Index of the last delimiter or drive colon, or npos.
std::size_t LastSeparator(std::string_view path, PathStyle style) {
    // Scans from the end; under the Windows style "C:x.bin" stops at the colon, index 1.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i], style)) return i;
    }
    return std::string_view::npos;
}

// Only ASCII letters are folded; other bytes, such as those of UTF-8 names, compare as they are.
char KeyChar(char c, PathStyle style) {
    return style == PathStyle::Windows && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                                               : c;
}

}  // namespace

std::string FileNameKey(std::string_view name, PathStyle style) {
    std::string key(name);
    for (char& c : key) c = KeyChar(c, style);
    return key;
}

bool SameFileName(std::string_view a, std::string_view b, PathStyle style) {
    // Equal sizes plus a matching prefix mean equal keys, without building either key.
    return a.size() == b.size() && FileNameStartsWith(a, b, style);
}

bool FileNameStartsWith(std::string_view name, std::string_view prefix, PathStyle style) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (KeyChar(name[i], style) != KeyChar(prefix[i], style)) return false;
    }
    return true;
}

// Compares unsigned bytes, so bytes above 0x7F sort after ASCII; on a tie the shorter name comes
// first, "a" before "ab".
bool FileNameOrder::operator()(std::string_view a, std::string_view b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(KeyChar(a[i], kNativePathStyle));
        const auto y = static_cast<unsigned char>(KeyChar(b[i], kNativePathStyle));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

char PathDelimiter(PathStyle style) {
    return style == PathStyle::Windows ? '\\' : '/';
}

std::string FileNamePart(std::string_view path, PathStyle style) {
    const std::size_t sep = LastSeparator(path, style);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string DirectoryPart(std::string_view path, PathStyle style) {
    const std::size_t sep = LastSeparator(path, style);
    if (sep == std::string_view::npos) return {};
    std::string_view dir = path.substr(0, sep + 1);
    // "/data/x" has sep 5, and dir[4] is 'a', so the result is "/data". "/x" has sep 0 and keeps
    // "/". "C:\x" has sep 2 after the separator ':' and keeps "C:\". "C:x" ends in a colon, not a
    // delimiter, and gives "C:".
    const bool endsInDelimiter = IsDelimiter(dir.back(), style);
    // A root keeps its delimiter: "/" on its own, "C:\" or "\\" before it.
    if (endsInDelimiter && sep > 0 && !IsSeparator(dir[sep - 1], style)) {
        dir.remove_suffix(1);
    }
    return std::string(dir);
}

std::string ExtensionOf(std::string_view path, PathStyle style) {
    const std::string name = FileNamePart(path, style);
    // Only the name is searched, so "a.d/b" gives "", "x.tar.gz" gives ".gz" and ".hidden" gives
    // ".hidden".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithTrailingDelimiter(std::string_view path, PathStyle style) {
    std::string result(path);
    if (result.empty() || !IsDelimiter(result.back(), style)) result += PathDelimiter(style);
    return result;
}

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return !IsReservedName(name);
}

std::string PrintableName(std::string_view name) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto code = [](std::string& into, unsigned char byte) {
        into += "\\x";
        into += kDigits[byte >> 4];
        into += kDigits[byte & 15];
    };
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // At the end next is 0, outside 0x80 to 0x9F, so a final lone 0xC2 is kept as it is.
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F) {
            code(shown, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F in UTF-8: the C1 controls, which terminals
            // act on as they do on ESC sequences (CSI is U+009B).
            code(shown, byte);
            code(shown, next);
            // Both bytes were coded, so the second is skipped: 0xC2 0x9B becomes "\xc2\x9b".
            ++i;
        } else {
            shown += name[i];
        }
    }
    return shown;
}

}  // namespace tavrin
