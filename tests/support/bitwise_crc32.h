// CRC-32 as file managers and SFV tools compute it, bit by bit, so that the
// tests write other tools' lists without the program's own CRC-32 code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin::testing {

// The CRC-32 of the bytes in eight uppercase hex digits, as .sfv and .crc
// files give it.
inline std::string Crc32Hex(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", crc ^ 0xFFFFFFFFu);
    return hex;
}

}  // namespace tavrin::testing
