/*
 * Builds the names of a recovery set's files from a stem, and checks and converts the relative
 * file names a set gives. Volume names get fixed-width numbers so that one set's names line up.
 */
#include "ops/recovery/recovery_names.h"

#include "ops/files/path_rules.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {
namespace {

// Pads with zeros on the left to width and leaves a longer number whole: Padded(7, 3) gives "007"
// and Padded(1234, 2) gives "1234".
std::string Padded(std::uint32_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

std::string RecoveryIndexName(std::string_view stem) {
    return std::string(stem) + std::string(kRecoveryExtension);
}

std::string RecoveryVolumeName(std::string_view stem, std::uint32_t first, std::uint32_t count,
                               std::uint32_t totalBlocks, std::uint32_t largestCount) {
    // For instance, with totalBlocks 100 and largestCount 32, first 3 and count 4 give stem +
    // ".vol003+04" and then the recovery extension.
    return std::string(stem) + ".vol" + Padded(first, std::to_string(totalBlocks).size()) + "+" +
           Padded(count, std::to_string(largestCount).size()) + std::string(kRecoveryExtension);
}

std::string RecoveryStemOf(std::string_view fileName) {
    return RecoveryStemOfName(fileName);
}

bool IsNameBelowFolder(std::string_view name) {
    // Each part between slashes must pass IsBareFileName, including the empty part a leading,
    // doubled or trailing slash makes. The last part runs to the end because slash is npos there.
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
