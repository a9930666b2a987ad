// CRC-32 by folding: the message's remainder does not change when a 16-byte
// part is replaced by its product with x^n modulo the polynomial, moved n
// bits on; four such parts in flight take 64 bytes a step. Compiled with
// -mpclmul -msse4.1 and called only when the CPU has them.
#include <emmintrin.h>
#include <smmintrin.h>
#include <wmmintrin.h>

#include "ops/checksums/crc32.h"
#include "ops/checksums/crc32_folding.h"

namespace tavrin::crc32_folding {
namespace {

inline __m128i Fold(__m128i x, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                         _mm_clmulepi64_si128(x, constants, 0x11));
}

inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

std::uint32_t Crc32UpdateFolding(std::uint32_t crc, const std::uint8_t* data, std::size_t size,
                                 const Constants& constants) {
    const __m128i by64 = _mm_set_epi64x(static_cast<long long>(constants.high64),
                                        static_cast<long long>(constants.low64));
    const __m128i by16 = _mm_set_epi64x(static_cast<long long>(constants.high16),
                                        static_cast<long long>(constants.low16));
    // The register at the start, added to the first four bytes: the same
    // remainder as starting from it.
    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = Load(data + 16);
    __m128i x2 = Load(data + 32);
    __m128i x3 = Load(data + 48);
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64) {
        x0 = _mm_xor_si128(Fold(x0, by64), Load(data));
        x1 = _mm_xor_si128(Fold(x1, by64), Load(data + 16));
        x2 = _mm_xor_si128(Fold(x2, by64), Load(data + 32));
        x3 = _mm_xor_si128(Fold(x3, by64), Load(data + 48));
    }
    __m128i x = _mm_xor_si128(Fold(x0, by16), x1);
    x = _mm_xor_si128(Fold(x, by16), x2);
    x = _mm_xor_si128(Fold(x, by16), x3);
    for (; size >= 16; data += 16, size -= 16) x = _mm_xor_si128(Fold(x, by16), Load(data));
    // What is left has the whole message's remainder: the tables finish it,
    // from a register of zero.
    alignas(16) std::uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return Crc32UpdateByTables(Crc32UpdateByTables(0xFFFFFFFFu, last, 16), data, size);
}

}  // namespace tavrin::crc32_folding
