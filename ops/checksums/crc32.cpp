// Slice-by-16: sixteen tables let each step fold sixteen bytes with sixteen
// independent look-ups, several times the speed of the byte-at-a-time loop.
#include "ops/checksums/crc32.h"

#include <array>
#include <cstring>

#include "ops/checksums/crc32_folding.h"

namespace tavrin {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? kPolynomial : 0);
        tables[0][byte] = crc;
    }
    for (std::size_t t = 1; t < tables.size(); ++t) {
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t previous = tables[t - 1][byte];
            tables[t][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Multiplication modulo the polynomial, in the reflected bit order.
std::uint32_t MultiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

}  // namespace

std::uint32_t Crc32UpdateByTables(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    const auto& t = kTables;
    while (size >= 16) {
        const std::uint32_t a = LoadLittleEndian32(p) ^ crc;
        const std::uint32_t b = LoadLittleEndian32(p + 4);
        const std::uint32_t c = LoadLittleEndian32(p + 8);
        const std::uint32_t d = LoadLittleEndian32(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        size -= 16;
    }
    while (size-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return ~crc;
}

namespace {

// x^n modulo the polynomial, in the reflected order.
std::uint32_t PowerOfX(std::uint64_t n) {
    std::uint32_t result = 0x80000000u;  // x^0
    std::uint32_t power = 0x40000000u;   // x^1
    for (; n != 0; n >>= 1) {
        if (n & 1) result = MultiplyModulo(result, power);
        power = MultiplyModulo(power, power);
    }
    return result;
}

// Folding over d bytes multiplies a 64-bit half by x^(8d + 31) (the low
// half) or x^(8d - 33) (the high half): the offsets that carry-less
// multiplication in the reflected order asks for.
crc32_folding::Constants MakeFoldingConstants() {
    return {PowerOfX(8 * 64 + 31), PowerOfX(8 * 64 - 33), PowerOfX(8 * 16 + 31),
            PowerOfX(8 * 16 - 33)};
}

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
    // Below a few hundred bytes the tables are as quick.
    if (size >= 256 && crc32_folding::CpuHasFolding()) {
        static const crc32_folding::Constants constants = MakeFoldingConstants();
        return crc32_folding::Crc32UpdateFolding(crc, static_cast<const std::uint8_t*>(data), size,
                                                 constants);
    }
    return Crc32UpdateByTables(crc, data, size);
}

std::uint32_t Crc32ExtendByZeros(std::uint32_t crc, std::uint64_t count) {
    // Zeros shift the register through the polynomial: multiply it by
    // x^(8 count), squaring x^8 up bit by bit of count. The inversions at the
    // start and end stay outside.
    std::uint32_t reg = ~crc;
    std::uint32_t power = 0x00800000u;  // x^8 in the reflected order
    while (count != 0) {
        if (count & 1) reg = MultiplyModulo(power, reg);
        power = MultiplyModulo(power, power);
        count >>= 1;
    }
    return ~reg;
}

}  // namespace tavrin
