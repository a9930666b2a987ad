// Eight SHA-256s at once, one in each 32-bit lane of AVX2 registers: the
// steps of a single SHA-256 on eight messages' words side by side. Compiled
// with -mavx2 and called only when the CPU has it; nothing here runs before
// that (no static data with constructors, no shared inline code).
#include <immintrin.h>

#include "ops/checksums/sha256_lanes.h"
#include "ops/checksums/transpose_avx2.h"

namespace tavrin::sha256_lanes {
namespace {

using Vector = __m256i;

inline Vector Add(Vector a, Vector b) {
    return _mm256_add_epi32(a, b);
}
inline Vector Xor(Vector a, Vector b) {
    return _mm256_xor_si256(a, b);
}

template <int S>
inline Vector RotateRight(Vector x) {
    return _mm256_or_si256(_mm256_srli_epi32(x, S), _mm256_slli_epi32(x, 32 - S));
}

inline Vector BigSigma0(Vector x) {
    return Xor(Xor(RotateRight<2>(x), RotateRight<13>(x)), RotateRight<22>(x));
}
inline Vector BigSigma1(Vector x) {
    return Xor(Xor(RotateRight<6>(x), RotateRight<11>(x)), RotateRight<25>(x));
}
inline Vector SmallSigma0(Vector x) {
    return Xor(Xor(RotateRight<7>(x), RotateRight<18>(x)), _mm256_srli_epi32(x, 3));
}
inline Vector SmallSigma1(Vector x) {
    return Xor(Xor(RotateRight<17>(x), RotateRight<19>(x)), _mm256_srli_epi32(x, 10));
}
// e ? f : g, bit by bit.
inline Vector Choose(Vector e, Vector f, Vector g) {
    return Xor(g, _mm256_and_si256(e, Xor(f, g)));
}
// The bit most of a, b, c have.
inline Vector Majority(Vector a, Vector b, Vector c) {
    return _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
}

// The block's 16 words of every lane, read big-endian.
inline void LoadWords(const std::uint8_t* const* at, Vector* w) {
    const Vector swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2,
                                         1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (int half = 0; half < 2; ++half) {
        Vector rows[8];
        for (int lane = 0; lane < 8; ++lane) {
            rows[lane] = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const Vector*>(at[lane] + 32 * half)), swap);
        }
        TransposeEight(rows, w + 8 * half);
    }
}

// The 64 words of the block's schedule, each with its round constant added.
inline void Schedule(const std::uint8_t* const* at, Vector* wk) {
    Vector w[64];
    LoadWords(at, w);
    for (int i = 16; i < 64; ++i) {
        w[i] = Add(Add(SmallSigma1(w[i - 2]), w[i - 7]), Add(SmallSigma0(w[i - 15]), w[i - 16]));
    }
    for (int i = 0; i < 64; ++i) {
        wk[i] = Add(w[i], _mm256_set1_epi32(static_cast<int>(kRoundConstants[i])));
    }
}

// One 64-byte block of each lane. The sum that does not wait for e comes
// first, so that each round waits for e's functions and two additions only.
inline void CompressBlock(Vector* state, const Vector* wk) {
    Vector a = state[0], b = state[1], c = state[2], d = state[3];
    Vector e = state[4], f = state[5], g = state[6], h = state[7];
#define TAVRIN_ROUND(a, b, c, d, e, f, g, h, i)                                   \
    {                                                                             \
        const Vector t1 = Add(Add(h, wk[i]), Add(BigSigma1(e), Choose(e, f, g))); \
        d = Add(d, t1);                                                           \
        h = Add(t1, Add(BigSigma0(a), Majority(a, b, c)));                        \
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

void CompressEightAvx2(std::uint32_t* const* states, const std::uint8_t* const* data,
                       std::size_t blocks) {
    // Each lane's eight words in a row; word j of every lane in column j.
    Vector rows[8];
    Vector state[8];
    for (int lane = 0; lane < 8; ++lane) {
        rows[lane] = _mm256_loadu_si256(reinterpret_cast<const Vector*>(states[lane]));
    }
    TransposeEight(rows, state);
    const std::uint8_t* at[8];
    for (int lane = 0; lane < 8; ++lane) at[lane] = data[lane];
    for (std::size_t block = 0; block < blocks; ++block) {
        Vector wk[64];
        Schedule(at, wk);
        CompressBlock(state, wk);
        for (int lane = 0; lane < 8; ++lane) at[lane] += 64;
    }
    TransposeEight(state, rows);
    for (int lane = 0; lane < 8; ++lane) {
        _mm256_storeu_si256(reinterpret_cast<Vector*>(states[lane]), rows[lane]);
    }
}

}  // namespace tavrin::sha256_lanes
