// Eight MD5s at once, one in each 32-bit lane of AVX2 registers: the same
// steps as a single MD5, on eight buffers' words side by side. Compiled
// with -mavx2 and called only when the CPU has it; nothing here runs before
// that (no static data with constructors, no shared inline code).
#include <immintrin.h>

#include <cstring>

#include "ops/checksums/md5_lanes.h"
#include "ops/checksums/transpose_avx2.h"

namespace tavrin::md5_lanes {
namespace {

using Vector = __m256i;

// A lane-wise 32-bit add, which wraps modulo 2^32 as every addition in MD5 must.
inline Vector Add(Vector a, Vector b) {
    return _mm256_add_epi32(a, b);
}

// AVX2 has no 32-bit rotate, so it shifts both ways and ORs the halves; S runs from 4 to 23 below,
// so neither shift count is 0 or 32.
template <int S>
inline Vector RotateLeft(Vector x) {
    return _mm256_or_si256(_mm256_slli_epi32(x, S), _mm256_srli_epi32(x, 32 - S));
}

// MD5's (b and c) or (not b and d), written without a not: where a bit of b is 1 the result takes
// c's bit, where it is 0 it takes d's.
inline Vector F(Vector b, Vector c, Vector d) {
    return _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
}
// MD5's (b and d) or (c and not d), with d choosing between b and c in the same way.
inline Vector G(Vector b, Vector c, Vector d) {
    return _mm256_xor_si256(c, _mm256_and_si256(d, _mm256_xor_si256(b, c)));
}
inline Vector H(Vector b, Vector c, Vector d) {
    return _mm256_xor_si256(_mm256_xor_si256(b, c), d);
}
// c xor (b or not d); the XOR with all ones stands in for the not, which AVX2 lacks.
inline Vector I(Vector b, Vector c, Vector d) {
    return _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
}

// The four chaining words, with lane i holding buffer i's.
struct State {
    Vector a, b, c, d;
};

// One 64-byte chunk of each lane.
inline void Compress(State& state, const std::uint8_t* const* chunks, const std::uint32_t* k) {
    // m[w] ends up holding message word w of every lane's chunk.
    Vector m[16];
    for (int half = 0; half < 2; ++half) {
        Vector rows[8];
        for (int lane = 0; lane < 8; ++lane) {
            rows[lane] =
                _mm256_loadu_si256(reinterpret_cast<const Vector*>(chunks[lane] + 32 * half));
        }
        // rows[lane] holds eight words of one lane, and transposed they fill m[8*half .. 8*half+8)
        // with one word index per vector, as the steps read m[word].
        TransposeEight(rows, m + 8 * half);
    }
    // These are working copies; the chunk's result is added to the state only at the end.
    Vector a = state.a, b = state.b, c = state.c, d = state.d;
// One MD5 step: a = b + rotl(a + f(b,c,d) + m[word] + k[i], shift), with k[i] broadcast to every
// lane; the callers rotate the roles of a, b, c and d.
#define TAVRIN_MD5_STEP(f, a, b, c, d, word, shift, i)   \
    a = Add(b, RotateLeft<shift>(Add(Add(a, f(b, c, d)), \
                                     Add(m[word], _mm256_set1_epi32(static_cast<int>(k[i]))))))
    // Round 1 uses F, takes the words in order 0 to 15, and shifts by 7, 12, 17 and 22.
    TAVRIN_MD5_STEP(F, a, b, c, d, 0, 7, 0);
    TAVRIN_MD5_STEP(F, d, a, b, c, 1, 12, 1);
    TAVRIN_MD5_STEP(F, c, d, a, b, 2, 17, 2);
    TAVRIN_MD5_STEP(F, b, c, d, a, 3, 22, 3);
    TAVRIN_MD5_STEP(F, a, b, c, d, 4, 7, 4);
    TAVRIN_MD5_STEP(F, d, a, b, c, 5, 12, 5);
    TAVRIN_MD5_STEP(F, c, d, a, b, 6, 17, 6);
    TAVRIN_MD5_STEP(F, b, c, d, a, 7, 22, 7);
    TAVRIN_MD5_STEP(F, a, b, c, d, 8, 7, 8);
    TAVRIN_MD5_STEP(F, d, a, b, c, 9, 12, 9);
    TAVRIN_MD5_STEP(F, c, d, a, b, 10, 17, 10);
    TAVRIN_MD5_STEP(F, b, c, d, a, 11, 22, 11);
    TAVRIN_MD5_STEP(F, a, b, c, d, 12, 7, 12);
    TAVRIN_MD5_STEP(F, d, a, b, c, 13, 12, 13);
    TAVRIN_MD5_STEP(F, c, d, a, b, 14, 17, 14);
    TAVRIN_MD5_STEP(F, b, c, d, a, 15, 22, 15);

    // Round 2 uses G, takes word (1 + 5i) mod 16 (1, 6, 11, 0, ...), and shifts by 5, 9, 14 and
    // 20.
    TAVRIN_MD5_STEP(G, a, b, c, d, 1, 5, 16);
    TAVRIN_MD5_STEP(G, d, a, b, c, 6, 9, 17);
    TAVRIN_MD5_STEP(G, c, d, a, b, 11, 14, 18);
    TAVRIN_MD5_STEP(G, b, c, d, a, 0, 20, 19);
    TAVRIN_MD5_STEP(G, a, b, c, d, 5, 5, 20);
    TAVRIN_MD5_STEP(G, d, a, b, c, 10, 9, 21);
    TAVRIN_MD5_STEP(G, c, d, a, b, 15, 14, 22);
    TAVRIN_MD5_STEP(G, b, c, d, a, 4, 20, 23);
    TAVRIN_MD5_STEP(G, a, b, c, d, 9, 5, 24);
    TAVRIN_MD5_STEP(G, d, a, b, c, 14, 9, 25);
    TAVRIN_MD5_STEP(G, c, d, a, b, 3, 14, 26);
    TAVRIN_MD5_STEP(G, b, c, d, a, 8, 20, 27);
    TAVRIN_MD5_STEP(G, a, b, c, d, 13, 5, 28);
    TAVRIN_MD5_STEP(G, d, a, b, c, 2, 9, 29);
    TAVRIN_MD5_STEP(G, c, d, a, b, 7, 14, 30);
    TAVRIN_MD5_STEP(G, b, c, d, a, 12, 20, 31);

    // Round 3 uses H, takes word (5 + 3i) mod 16 (5, 8, 11, 14, 1, ...), and shifts by 4, 11, 16
    // and 23.
    TAVRIN_MD5_STEP(H, a, b, c, d, 5, 4, 32);
    TAVRIN_MD5_STEP(H, d, a, b, c, 8, 11, 33);
    TAVRIN_MD5_STEP(H, c, d, a, b, 11, 16, 34);
    TAVRIN_MD5_STEP(H, b, c, d, a, 14, 23, 35);
    TAVRIN_MD5_STEP(H, a, b, c, d, 1, 4, 36);
    TAVRIN_MD5_STEP(H, d, a, b, c, 4, 11, 37);
    TAVRIN_MD5_STEP(H, c, d, a, b, 7, 16, 38);
    TAVRIN_MD5_STEP(H, b, c, d, a, 10, 23, 39);
    TAVRIN_MD5_STEP(H, a, b, c, d, 13, 4, 40);
    TAVRIN_MD5_STEP(H, d, a, b, c, 0, 11, 41);
    TAVRIN_MD5_STEP(H, c, d, a, b, 3, 16, 42);
    TAVRIN_MD5_STEP(H, b, c, d, a, 6, 23, 43);
    TAVRIN_MD5_STEP(H, a, b, c, d, 9, 4, 44);
    TAVRIN_MD5_STEP(H, d, a, b, c, 12, 11, 45);
    TAVRIN_MD5_STEP(H, c, d, a, b, 15, 16, 46);
    TAVRIN_MD5_STEP(H, b, c, d, a, 2, 23, 47);

    // Round 4 uses I, takes word 7i mod 16 (0, 7, 14, 5, ...), and shifts by 6, 10, 15 and 21.
    TAVRIN_MD5_STEP(I, a, b, c, d, 0, 6, 48);
    TAVRIN_MD5_STEP(I, d, a, b, c, 7, 10, 49);
    TAVRIN_MD5_STEP(I, c, d, a, b, 14, 15, 50);
    TAVRIN_MD5_STEP(I, b, c, d, a, 5, 21, 51);
    TAVRIN_MD5_STEP(I, a, b, c, d, 12, 6, 52);
    TAVRIN_MD5_STEP(I, d, a, b, c, 3, 10, 53);
    TAVRIN_MD5_STEP(I, c, d, a, b, 10, 15, 54);
    TAVRIN_MD5_STEP(I, b, c, d, a, 1, 21, 55);
    TAVRIN_MD5_STEP(I, a, b, c, d, 8, 6, 56);
    TAVRIN_MD5_STEP(I, d, a, b, c, 15, 10, 57);
    TAVRIN_MD5_STEP(I, c, d, a, b, 6, 15, 58);
    TAVRIN_MD5_STEP(I, b, c, d, a, 13, 21, 59);
    TAVRIN_MD5_STEP(I, a, b, c, d, 4, 6, 60);
    TAVRIN_MD5_STEP(I, d, a, b, c, 11, 10, 61);
    TAVRIN_MD5_STEP(I, c, d, a, b, 2, 15, 62);
    TAVRIN_MD5_STEP(I, b, c, d, a, 9, 21, 63);
#undef TAVRIN_MD5_STEP
    // MD5 adds the state from before the chunk to the result of the 64 steps.
    state.a = Add(state.a, a);
    state.b = Add(state.b, b);
    state.c = Add(state.c, c);
    state.d = Add(state.d, d);
}

}  // namespace

// Each of the eight buffers must have size readable bytes; all lanes share one length, so they go
// through the same chunks together.
void Md5OfEightAvx2(const std::uint8_t* const* buffers, std::size_t size,
                    const std::uint32_t* constants, std::uint8_t* digests) {
    // MD5's initial chaining values go into every lane; the casts are there because two of them
    // exceed INT_MAX.
    State state{_mm256_set1_epi32(0x67452301), _mm256_set1_epi32(static_cast<int>(0xefcdab89u)),
                _mm256_set1_epi32(static_cast<int>(0x98badcfeu)), _mm256_set1_epi32(0x10325476)};
    const std::uint8_t* chunks[8];
    // For example, size 100 gives whole 64 and rest 36.
    const std::size_t whole = size / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) {
        for (int lane = 0; lane < 8; ++lane) chunks[lane] = buffers[lane] + at;
        Compress(state, chunks, constants);
    }
    // The rest, then 0x80, zeros and the length in bits: one or two chunks,
    // the same number for every lane as they have one length.
    const std::size_t rest = size - whole;
    // With rest below 56, the 0x80 byte and the 8-byte length fit in one chunk: rest 36 puts 0x80
    // at 36 and the length at 56..63. Rest 56 or more needs two chunks: rest 60 puts the length at
    // 120..127.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    alignas(32) std::uint8_t tails[8][128];
    // The message length in bits, modulo 2^64.
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int lane = 0; lane < 8; ++lane) {
        // Zeroing first supplies the padding zeros between the 0x80 byte and the length.
        std::memset(tails[lane], 0, sizeof tails[lane]);
        std::memcpy(tails[lane], buffers[lane] + whole, rest);
        tails[lane][rest] = 0x80;
        for (int i = 0; i < 8; ++i) {
            // The length is written little-endian into the last 8 bytes of the final chunk.
            tails[lane][tailSize - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }
    for (std::size_t at = 0; at < tailSize; at += 64) {
        for (int lane = 0; lane < 8; ++lane) chunks[lane] = tails[lane] + at;
        Compress(state, chunks, constants);
    }
    // The aligned stores need this 32-byte alignment; words[w][lane] is then lane's chaining word
    // w.
    alignas(32) std::uint32_t words[4][8];
    _mm256_store_si256(reinterpret_cast<Vector*>(words[0]), state.a);
    _mm256_store_si256(reinterpret_cast<Vector*>(words[1]), state.b);
    _mm256_store_si256(reinterpret_cast<Vector*>(words[2]), state.c);
    _mm256_store_si256(reinterpret_cast<Vector*>(words[3]), state.d);
    for (int lane = 0; lane < 8; ++lane) {
        for (int w = 0; w < 4; ++w) {
            for (int byte = 0; byte < 4; ++byte) {
                // Each digest is A, B, C, D in turn, each little-endian, giving byte 4w+byte of
                // lane's 16.
                digests[16 * lane + 4 * w + byte] =
                    static_cast<std::uint8_t>(words[w][lane] >> (8 * byte));
            }
        }
    }
}

}  // namespace tavrin::md5_lanes
