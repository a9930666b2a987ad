// What the AVX2 lanes share: eight rows of eight 32-bit words, one row a
// lane, turned into eight columns, word j of every lane (and back, the same
// way). Included only by files compiled for AVX2; internal to each, so that
// no other file can end up with a copy built for AVX2.
#pragma once

#include <immintrin.h>

namespace tavrin {
namespace {

inline void TransposeEight(const __m256i* rows, __m256i* columns) {
    const __m256i t0 = _mm256_unpacklo_epi32(rows[0], rows[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(rows[2], rows[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(rows[4], rows[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(rows[6], rows[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    columns[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    columns[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    columns[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    columns[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    columns[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    columns[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    columns[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    columns[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

}  // namespace
}  // namespace tavrin
