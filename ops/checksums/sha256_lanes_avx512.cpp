// Sixteen SHA-256s at once, one in each 32-bit lane of AVX-512 registers:
// the steps of a single SHA-256 on sixteen messages' words side by side,
// with the rotations and the three-input functions one instruction each.
// Compiled with -mavx512f -mavx512bw and called only when the CPU has both
// (and its digests matched the system's on a few messages); nothing here
// runs before that (no static data with constructors, no shared inline code).
// GCC 12's own AVX-512 header leaves some registers undefined on purpose,
// then warns that they may be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "ops/checksums/sha256_lanes.h"

namespace tavrin::sha256_lanes {
namespace {

using Vector = __m512i;

inline Vector Add(Vector a, Vector b) {
    return _mm512_add_epi32(a, b);
}

// The truth tables of three-input bit functions, for vpternlogd: bit
// (a << 2 | b << 1 | c) of the table is the function of a, b, c.
constexpr int kXor3 = 0x96;
constexpr int kChoose = 0xca;    // a ? b : c
constexpr int kMajority = 0xe8;  // the bit most of a, b, c have

inline Vector Xor3(Vector a, Vector b, Vector c) {
    return _mm512_ternarylogic_epi32(a, b, c, kXor3);
}
inline Vector BigSigma0(Vector x) {
    return Xor3(_mm512_ror_epi32(x, 2), _mm512_ror_epi32(x, 13), _mm512_ror_epi32(x, 22));
}
inline Vector BigSigma1(Vector x) {
    return Xor3(_mm512_ror_epi32(x, 6), _mm512_ror_epi32(x, 11), _mm512_ror_epi32(x, 25));
}
inline Vector SmallSigma0(Vector x) {
    return Xor3(_mm512_ror_epi32(x, 7), _mm512_ror_epi32(x, 18), _mm512_srli_epi32(x, 3));
}
inline Vector SmallSigma1(Vector x) {
    return Xor3(_mm512_ror_epi32(x, 17), _mm512_ror_epi32(x, 19), _mm512_srli_epi32(x, 10));
}

// Four vectors' 128-bit quarters, q of vector m going to quarter m of vector q.
inline void TransposeQuarters(Vector& x0, Vector& x1, Vector& x2, Vector& x3) {
    const Vector v0 = _mm512_shuffle_i32x4(x0, x1, 0x44);
    const Vector v1 = _mm512_shuffle_i32x4(x0, x1, 0xee);
    const Vector v2 = _mm512_shuffle_i32x4(x2, x3, 0x44);
    const Vector v3 = _mm512_shuffle_i32x4(x2, x3, 0xee);
    x0 = _mm512_shuffle_i32x4(v0, v2, 0x88);
    x1 = _mm512_shuffle_i32x4(v0, v2, 0xdd);
    x2 = _mm512_shuffle_i32x4(v1, v3, 0x88);
    x3 = _mm512_shuffle_i32x4(v1, v3, 0xdd);
}

// The block's 16 words of every lane, read big-endian: sixteen rows of
// sixteen words, one a lane, turned into columns.
inline void LoadWords(const std::uint8_t* const* at, Vector* w) {
    const Vector swap =
        _mm512_set_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203, 0x0c0d0e0f, 0x08090a0b,
                         0x04050607, 0x00010203, 0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203,
                         0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);
    Vector r[16];
    for (int lane = 0; lane < 16; ++lane) {
        r[lane] = _mm512_shuffle_epi8(_mm512_loadu_si512(at[lane]), swap);
    }
    // Within each 128-bit quarter: rows 4m .. 4m + 3 of word 4L + q in
    // vector 4m + q, quarter L.
    Vector u[16];
    for (int m = 0; m < 4; ++m) {
        const Vector t0 = _mm512_unpacklo_epi32(r[4 * m], r[4 * m + 1]);
        const Vector t1 = _mm512_unpackhi_epi32(r[4 * m], r[4 * m + 1]);
        const Vector t2 = _mm512_unpacklo_epi32(r[4 * m + 2], r[4 * m + 3]);
        const Vector t3 = _mm512_unpackhi_epi32(r[4 * m + 2], r[4 * m + 3]);
        u[4 * m] = _mm512_unpacklo_epi64(t0, t2);
        u[4 * m + 1] = _mm512_unpackhi_epi64(t0, t2);
        u[4 * m + 2] = _mm512_unpacklo_epi64(t1, t3);
        u[4 * m + 3] = _mm512_unpackhi_epi64(t1, t3);
    }
    // Then the quarters: word 4L + q of all sixteen lanes.
    for (int q = 0; q < 4; ++q) {
        Vector x0 = u[q], x1 = u[4 + q], x2 = u[8 + q], x3 = u[12 + q];
        TransposeQuarters(x0, x1, x2, x3);
        w[q] = x0;
        w[4 + q] = x1;
        w[8 + q] = x2;
        w[12 + q] = x3;
    }
}

// One 64-byte block of each lane.
inline void CompressBlock(Vector* state, Vector* w) {
    Vector a = state[0], b = state[1], c = state[2], d = state[3];
    Vector e = state[4], f = state[5], g = state[6], h = state[7];
#define TAVRIN_W(i) w[(i)&15]
#define TAVRIN_ROUND(a, b, c, d, e, f, g, h, i)                                             \
    {                                                                                       \
        if ((i) >= 16) {                                                                    \
            TAVRIN_W(i) = Add(Add(SmallSigma1(TAVRIN_W((i)-2)), TAVRIN_W((i)-7)),           \
                              Add(SmallSigma0(TAVRIN_W((i)-15)), TAVRIN_W(i)));             \
        }                                                                                   \
        const Vector t1 =                                                                   \
            Add(Add(Add(h, BigSigma1(e)), _mm512_ternarylogic_epi32(e, f, g, kChoose)),     \
                Add(TAVRIN_W(i), _mm512_set1_epi32(static_cast<int>(kRoundConstants[i])))); \
        d = Add(d, t1);                                                                     \
        h = Add(t1, Add(BigSigma0(a), _mm512_ternarylogic_epi32(a, b, c, kMajority)));      \
    }
#define TAVRIN_EIGHT_ROUNDS(i)                   \
    TAVRIN_ROUND(a, b, c, d, e, f, g, h, i);     \
    TAVRIN_ROUND(h, a, b, c, d, e, f, g, i + 1); \
    TAVRIN_ROUND(g, h, a, b, c, d, e, f, i + 2); \
    TAVRIN_ROUND(f, g, h, a, b, c, d, e, i + 3); \
    TAVRIN_ROUND(e, f, g, h, a, b, c, d, i + 4); \
    TAVRIN_ROUND(d, e, f, g, h, a, b, c, i + 5); \
    TAVRIN_ROUND(c, d, e, f, g, h, a, b, i + 6); \
    TAVRIN_ROUND(b, c, d, e, f, g, h, a, i + 7)
    TAVRIN_EIGHT_ROUNDS(0);
    TAVRIN_EIGHT_ROUNDS(8);
    TAVRIN_EIGHT_ROUNDS(16);
    TAVRIN_EIGHT_ROUNDS(24);
    TAVRIN_EIGHT_ROUNDS(32);
    TAVRIN_EIGHT_ROUNDS(40);
    TAVRIN_EIGHT_ROUNDS(48);
    TAVRIN_EIGHT_ROUNDS(56);
#undef TAVRIN_EIGHT_ROUNDS
#undef TAVRIN_ROUND
#undef TAVRIN_W
    state[0] = Add(state[0], a);
    state[1] = Add(state[1], b);
    state[2] = Add(state[2], c);
    state[3] = Add(state[3], d);
    state[4] = Add(state[4], e);
    state[5] = Add(state[5], f);
    state[6] = Add(state[6], g);
    state[7] = Add(state[7], h);
}

}  // namespace

void CompressSixteenAvx512(std::uint32_t* const* states, const std::uint8_t* const* data,
                           std::size_t blocks) {
    // Word j of every lane in vector j.
    alignas(64) std::uint32_t columns[8][16];
    for (int lane = 0; lane < 16; ++lane) {
        for (int j = 0; j < 8; ++j) columns[j][lane] = states[lane][j];
    }
    Vector state[8];
    for (int j = 0; j < 8; ++j) state[j] = _mm512_load_si512(columns[j]);
    const std::uint8_t* at[16];
    for (int lane = 0; lane < 16; ++lane) at[lane] = data[lane];
    for (std::size_t block = 0; block < blocks; ++block) {
        Vector w[16];
        LoadWords(at, w);
        CompressBlock(state, w);
        for (int lane = 0; lane < 16; ++lane) at[lane] += 64;
    }
    for (int j = 0; j < 8; ++j) _mm512_store_si512(columns[j], state[j]);
    for (int lane = 0; lane < 16; ++lane) {
        for (int j = 0; j < 8; ++j) states[lane][j] = columns[j][lane];
    }
}

}  // namespace tavrin::sha256_lanes
