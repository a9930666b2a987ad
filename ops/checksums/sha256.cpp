// What every system's SHA-256 shares.
#include "ops/checksums/sha256.h"

namespace tavrin {

// Each byte gives two digits, high half first: byte 0xa5 becomes "a5" at positions 2i and 2i + 1.
std::string HexOfDigest(const unsigned char* digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (std::size_t i = 0; i < 32; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

}  // namespace tavrin
