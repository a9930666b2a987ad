// The register after a window W = x.rest equals the one after the window
// rest started from the initial register, plus x's part carried through the
// rest; that part, and the initial register's, carried one step further, are
// what Roll adds for the byte leaving (both depend only on x and the window's
// length, so one table holds them).
#include "ops/recovery/rolling_crc32.h"

#include "ops/checksums/crc32.h"

namespace tavrin {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;
constexpr std::uint32_t kInitial = 0xFFFFFFFFu;

// The register carried through count zero bytes.
std::uint32_t ThroughZeros(std::uint32_t reg, std::uint64_t count) {
    return ~Crc32ExtendByZeros(~reg, count);
}

}  // namespace

RollingCrc32::RollingCrc32(std::size_t window) : window_(window) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? kPolynomial : 0);
        step_[byte] = crc;
    }
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        const std::uint32_t afterByte = (kInitial >> 8) ^ step_[(kInitial ^ byte) & 0xFF];
        leaving_[byte] = ThroughZeros(afterByte ^ kInitial, window);
    }
}

std::uint32_t RollingCrc32::Start(const std::uint8_t* data) const {
    return RegisterOf(Crc32Of(data, window_));
}

}  // namespace tavrin
