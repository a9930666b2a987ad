// The CRC-32 of a window of fixed length sliding along data a byte at a
// time, each step from the last in a few operations: how blocks are found
// at any offset by the CRC recovery files keep of each. Internal to the
// recovery code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {

// Works on the CRC's register, the CRC before its final inversion.
class RollingCrc32 {
  public:
    explicit RollingCrc32(std::size_t window);

    static std::uint32_t RegisterOf(std::uint32_t crc) { return ~crc; }
    // The register of the window starting at data.
    std::uint32_t Start(const std::uint8_t* data) const;
    // The register of the window one byte on: leaving is the byte that drops
    // out at its front, entering the one that comes in at its end.
    std::uint32_t Roll(std::uint32_t reg, std::uint8_t leaving, std::uint8_t entering) const {
        return (reg >> 8) ^ step_[(reg ^ entering) & 0xFF] ^ leaving_[leaving];
    }

  private:
    std::size_t window_;
    std::array<std::uint32_t, 256> step_{};     // one byte into the register
    std::array<std::uint32_t, 256> leaving_{};  // a byte's part after the whole window
};

}  // namespace tavrin
