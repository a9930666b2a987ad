/*
 * Builds per-factor lookup tables and runs destination ^= factor * source over byte regions
 * through the fastest path this CPU offers. MakeRegionFactor turns a 16-bit element into
 * sixteen-entry tables for each 4-bit part of a word. Every path reads those tables, so a factor
 * must be prepared before any MultiplyAddRegion call. The CPU check and the chosen function are
 * each settled once, on first use, in function-local statics.
 */
#include "ops/recovery/region_multiply.h"

#include "ops/recovery/region_paths.h"

namespace tavrin::galois16 {
namespace {

using Function = void (*)(const RegionFactor&, const std::uint8_t*, std::uint8_t*, std::size_t);

// This does not check availability; an unavailable path here would run instructions the CPU lacks.
Function FunctionOf(RegionPath path) {
    switch (path) {
        case RegionPath::Avx2:
            return MultiplyAddRegionAvx2;
        case RegionPath::Ssse3:
            return MultiplyAddRegionSsse3;
        case RegionPath::Portable:
            break;
    }
    return MultiplyAddRegionPortable;
}

// Multiplies by x: shift left one bit and reduce when bit 16 is set. The cast keeps only the low
// 16 bits.
Element TimesX(Element a) {
    std::uint32_t shifted = std::uint32_t{a} << 1;
    if (shifted & 0x10000) shifted ^= kPolynomial;
    return static_cast<Element>(shifted);
}

}  // namespace

RegionFactor MakeRegionFactor(Element factor) {
    RegionFactor result;
    result.factor = factor;
    // factor * x^bit for the sixteen bits of a word; a product with any
    // 4-bit value is the sum of those of its bits, each value's from one
    // with a bit less. Made for every factor of a solve, so kept short.
    Element bitProduct = factor;
    // Part p covers bits 4p..4p+3, so its entry n is factor times n·x^(4p). For example, entry 5
    // of part 0 is products[1] ^ products[4], which is factor ^ factor·x². Four lookups thus xor
    // to factor times the word.
    for (int part = 0; part < 4; ++part) {
        Element products[16];
        products[0] = 0;
        for (int bit = 0; bit < 4; ++bit) {
            const int high = 1 << bit;
            for (int value = 0; value < high; ++value) {
                products[high + value] = static_cast<Element>(products[value] ^ bitProduct);
            }
            bitProduct = TimesX(bitProduct);
        }
        for (int value = 0; value < 16; ++value) {
            result.low[part][value] = static_cast<std::uint8_t>(products[value] & 0xFF);
            result.high[part][value] = static_cast<std::uint8_t>(products[value] >> 8);
        }
    }
    return result;
}

// The portable path runs anywhere, so it is always available.
bool RegionPathAvailable(RegionPath path) {
    switch (path) {
        case RegionPath::Avx2:
            return CpuHasAvx2();
        case RegionPath::Ssse3:
            return CpuHasSsse3();
        case RegionPath::Portable:
            break;
    }
    return true;
}

// Evaluated once; the CPU does not change while the program runs.
RegionPath FastestRegionPath() {
    static const RegionPath fastest = RegionPathAvailable(RegionPath::Avx2) ? RegionPath::Avx2
                                      : RegionPathAvailable(RegionPath::Ssse3)
                                          ? RegionPath::Ssse3
                                          : RegionPath::Portable;
    return fastest;
}

void MultiplyAddRegion(const RegionFactor& factor, const std::uint8_t* source,
                       std::uint8_t* destination, std::size_t size) {
    static const Function fastest = FunctionOf(FastestRegionPath());
    fastest(factor, source, destination, size);
}

// FunctionOf does no availability check, so the caller must pass a path RegionPathAvailable
// accepts.
void MultiplyAddRegion(RegionPath path, const RegionFactor& factor, const std::uint8_t* source,
                       std::uint8_t* destination, std::size_t size) {
    FunctionOf(path)(factor, source, destination, size);
}

void MultiplyAddRegionPortable(const RegionFactor& factor, const std::uint8_t* source,
                               std::uint8_t* destination, std::size_t size) {
    // A zero factor adds nothing, and all its tables are zero, so the destination is left as is.
    if (factor.factor == 0) return;
    // Only whole words are processed: with an odd size, the last byte is left unchanged.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const unsigned low = source[i];
        const unsigned high = source[i + 1];
        // The word is little-endian. For 0x1234, low = 0x34 gives nibbles 4 (part 0) and 3 (part
        // 1), and high = 0x12 gives 2 (part 2) and 1 (part 3).
        destination[i] ^= factor.low[0][low & 15] ^ factor.low[1][low >> 4] ^
                          factor.low[2][high & 15] ^ factor.low[3][high >> 4];
        destination[i + 1] ^= factor.high[0][low & 15] ^ factor.high[1][low >> 4] ^
                              factor.high[2][high & 15] ^ factor.high[3][high >> 4];
    }
}

}  // namespace tavrin::galois16
