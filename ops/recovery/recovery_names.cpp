#include "ops/recovery/recovery_names.h"

#include "ops/pieces/set_file_name.h"

namespace tavrin {

// Each system's own exclusions (recovery_names_<system>.cpp).

namespace {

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
    return std::string(stem) + ".vol" + Padded(first, std::to_string(totalBlocks).size()) + "+" +
           Padded(count, std::to_string(largestCount).size()) + std::string(kRecoveryExtension);
}

std::string RecoveryStemOf(std::string_view fileName) {
    return RecoveryStemOfName(fileName);
}

}  // namespace tavrin
