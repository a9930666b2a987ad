// The SSSE3 path: sixteen words a step. The words' low and high bytes are
// gathered into one register each, each 4-bit part looks up its products'
// low and high bytes with pshufb, and the bytes are interleaved back.
// Compiled with -mssse3; called only when the CPU has it.
#include <tmmintrin.h>

#include "ops/recovery/region_paths.h"

namespace tavrin::galois16 {

void MultiplyAddRegionSsse3(const RegionFactor& factor, const std::uint8_t* source,
                            std::uint8_t* destination, std::size_t size) {
    if (factor.factor == 0) return;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    __m128i low[4], high[4];
    for (int part = 0; part < 4; ++part) {
        low[part] = _mm_load_si128(reinterpret_cast<const __m128i*>(factor.low[part]));
        high[part] = _mm_load_si128(reinterpret_cast<const __m128i*>(factor.high[part]));
    }
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
        const __m128i lo = _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        const __m128i hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        const __m128i n0 = _mm_and_si128(lo, nibble);
        const __m128i n1 = _mm_and_si128(_mm_srli_epi16(lo, 4), nibble);
        const __m128i n2 = _mm_and_si128(hi, nibble);
        const __m128i n3 = _mm_and_si128(_mm_srli_epi16(hi, 4), nibble);
        const __m128i rl = _mm_xor_si128(
            _mm_xor_si128(_mm_shuffle_epi8(low[0], n0), _mm_shuffle_epi8(low[1], n1)),
            _mm_xor_si128(_mm_shuffle_epi8(low[2], n2), _mm_shuffle_epi8(low[3], n3)));
        const __m128i rh = _mm_xor_si128(
            _mm_xor_si128(_mm_shuffle_epi8(high[0], n0), _mm_shuffle_epi8(high[1], n1)),
            _mm_xor_si128(_mm_shuffle_epi8(high[2], n2), _mm_shuffle_epi8(high[3], n3)));
        auto* da = reinterpret_cast<__m128i*>(destination + i);
        auto* db = reinterpret_cast<__m128i*>(destination + i + 16);
        _mm_storeu_si128(da, _mm_xor_si128(_mm_loadu_si128(da), _mm_unpacklo_epi8(rl, rh)));
        _mm_storeu_si128(db, _mm_xor_si128(_mm_loadu_si128(db), _mm_unpackhi_epi8(rl, rh)));
    }
    MultiplyAddRegionPortable(factor, source + i, destination + i, size - i);
}

}  // namespace tavrin::galois16
