// The AVX2 path: the SSSE3 path's steps on 32 words at a time. Packing and
// interleaving work within each 128-bit lane, and undo each other lane by
// lane, so the words come back in place. Compiled with -mavx2; called only
// when the CPU has it.
#include <immintrin.h>

#include "ops/recovery/region_paths.h"

namespace tavrin::galois16 {

void MultiplyAddRegionAvx2(const RegionFactor& factor, const std::uint8_t* source,
                           std::uint8_t* destination, std::size_t size) {
    if (factor.factor == 0) return;
    // nibble masks a byte to the 0..15 index pshufb needs; lowBytes keeps each word's low byte.
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    __m256i low[4], high[4];
    // The alignas(16) tables allow aligned loads. Each is copied into both 128-bit lanes because
    // vpshufb looks up only within its own lane.
    for (int part = 0; part < 4; ++part) {
        low[part] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(factor.low[part])));
        high[part] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(factor.high[part])));
    }
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 32));
        // Masked or shifted, every word is at most 255, so packing never saturates. In each lane,
        // lo holds a's eight low bytes, then b's.
        const __m256i lo =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        const __m256i hi = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        const __m256i n0 = _mm256_and_si256(lo, nibble);
        // The 16-bit shift moves each byte's high nibble down, and the mask drops the bits shifted
        // in from its neighbour.
        const __m256i n1 = _mm256_and_si256(_mm256_srli_epi16(lo, 4), nibble);
        const __m256i n2 = _mm256_and_si256(hi, nibble);
        const __m256i n3 = _mm256_and_si256(_mm256_srli_epi16(hi, 4), nibble);
        // Each index picks its nibble's product byte, and the four parts xor to the low bytes of
        // factor times each word.
        const __m256i rl = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(low[0], n0), _mm256_shuffle_epi8(low[1], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(low[2], n2), _mm256_shuffle_epi8(low[3], n3)));
        const __m256i rh = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(high[0], n0), _mm256_shuffle_epi8(high[1], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(high[2], n2), _mm256_shuffle_epi8(high[3], n3)));
        auto* da = reinterpret_cast<__m256i*>(destination + i);
        auto* db = reinterpret_cast<__m256i*>(destination + i + 32);
        // unpacklo rebuilds a's words lane by lane, and unpackhi rebuilds b's. The destination is
        // read and written unaligned.
        _mm256_storeu_si256(da,
                            _mm256_xor_si256(_mm256_loadu_si256(da), _mm256_unpacklo_epi8(rl, rh)));
        _mm256_storeu_si256(db,
                            _mm256_xor_si256(_mm256_loadu_si256(db), _mm256_unpackhi_epi8(rl, rh)));
    }
    // The last size mod 64 bytes, fewer than 32 words, go through the portable loop.
    MultiplyAddRegionPortable(factor, source + i, destination + i, size - i);
}

}  // namespace tavrin::galois16
