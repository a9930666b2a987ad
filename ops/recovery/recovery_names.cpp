#include "ops/recovery/recovery_names.h"

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

constexpr std::string_view kExtension = ".par2";

std::string Padded(std::uint32_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string RecoveryIndexName(std::string_view stem) {
    return std::string(stem) + std::string(kExtension);
}

std::string RecoveryVolumeName(std::string_view stem, std::uint32_t first, std::uint32_t count,
                               std::uint32_t totalBlocks, std::uint32_t largestCount) {
    return std::string(stem) + ".vol" + Padded(first, std::to_string(totalBlocks).size()) + "+" +
           Padded(count, std::to_string(largestCount).size()) + std::string(kExtension);
}

std::string RecoveryStemOf(std::string_view fileName) {
    if (fileName.size() <= kExtension.size() || !fileName.ends_with(kExtension)) return {};
    std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
    // ".vol<digits>+<digits>" or ".vol<digits>-<digits>" at the end.
    const std::size_t dot = stem.rfind(".vol");
    if (dot != std::string_view::npos) {
        const std::string_view part = stem.substr(dot + 4);
        const std::size_t sign = part.find_first_of("+-");
        bool volume = sign != std::string_view::npos && sign > 0 && sign + 1 < part.size();
        for (std::size_t i = 0; volume && i < part.size(); ++i) {
            if (i != sign && !IsDigit(part[i])) volume = false;
        }
        if (volume) stem = stem.substr(0, dot);
    }
    return std::string(stem);
}

bool IsNameBelowFolder(std::string_view name) {
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash - start);
        if (!IsBareFileName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string NativeRelativePath(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '/') c = PathDelimiter();
    }
    return path;
}

}  // namespace tavrin
