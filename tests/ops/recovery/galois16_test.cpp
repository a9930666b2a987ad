// The field arithmetic against a slow, independent multiplication, a few
// products worked out by hand, the published input constants, and every
// vector path against the portable one.
#include "ops/recovery/galois16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "ops/recovery/region_multiply.h"

namespace tavrin::galois16 {
namespace {

// Shift and add, reducing by the polynomial at each step.
Element SlowMultiply(Element a, Element b) {
    std::uint32_t product = 0;
    std::uint32_t shifted = a;
    for (int bit = 0; bit < 16; ++bit) {
        if (b & (1u << bit)) product ^= shifted;
        shifted <<= 1;
        if (shifted & 0x10000) shifted ^= 0x1100B;
    }
    return static_cast<Element>(product);
}

TEST(Galois16Test, ProductsWorkedOutByHand) {
    struct Case {
        Element a, b, product;
    };
    const Case cases[] = {
        {0, 0x1234, 0},
        {1, 0xFFFF, 0xFFFF},
        {3, 3, 5},               // (x + 1)^2 = x^2 + 1
        {2, 0x8000, 0x100B},     // x^16 = x^12 + x^3 + x + 1
        {0x100, 0x100, 0x100B},  // x^8 * x^8
        {4, 0x8000, 0x2016},     // x^17 = x^13 + x^4 + x^2 + x
        {0x8001, 2, 0x1009},     // x^16 + x = x^12 + x^3 + 1
        // x^24 = x^8 x^16 = x^20 + x^11 + x^9 + x^8, and x^20 = x^4 x^16 =
        // x^16 + x^7 + x^5 + x^4 = x^12 + x^7 + x^5 + x^4 + x^3 + x + 1.
        {0x1000, 0x1000, 0x1BBB},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlowMultiply(c.a, c.b), c.product) << c.a << " * " << c.b << " (slow)";
        EXPECT_EQ(Multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(Multiply(c.b, c.a), c.product) << c.b << " * " << c.a;
    }
}

TEST(Galois16Test, MultiplicationAgreesWithShiftAndAdd) {
    std::mt19937 generator(7);
    for (int i = 0; i < 200000; ++i) {
        const auto a = static_cast<Element>(generator());
        const auto b = static_cast<Element>(generator());
        ASSERT_EQ(Multiply(a, b), SlowMultiply(a, b)) << a << " * " << b;
    }
}

TEST(Galois16Test, EveryNonZeroElementHasAnInverseAndPowersRepeat) {
    for (std::uint32_t a = 1; a <= 0xFFFF; ++a) {
        const auto e = static_cast<Element>(a);
        ASSERT_EQ(Multiply(e, Inverse(e)), 1) << a;
        ASSERT_EQ(Divide(Multiply(e, 0x1234), e), 0x1234) << a;
        ASSERT_EQ(PowerOfTwo(LogOf(e)), e) << a;
    }
    Element power = 1;
    for (std::uint32_t n = 0; n < 100; ++n) {
        EXPECT_EQ(Power(3, n), power) << n;
        power = SlowMultiply(power, 3);
    }
    EXPECT_EQ(PowerOfTwo(kOrder), 1);
    EXPECT_EQ(Power(0, 0), 1);
    EXPECT_EQ(Power(0, 5), 0);
}

TEST(Galois16Test, InputConstantsArePowersOfTwoOfFullOrderInOrder) {
    const Element first[] = {2, 4, 16, 128, 256, 2048, 8192, 16384, 4107, 32856, 17132};
    for (std::uint32_t i = 0; i < std::size(first); ++i) {
        EXPECT_EQ(InputConstant(i), first[i]) << i;
    }
    // The last one exists, and each constant's powers reach 1 only at the
    // full order: no power below 65535 for a sample of them.
    EXPECT_NO_THROW(InputConstant(kMaxInputBlocks - 1));
    EXPECT_ANY_THROW(InputConstant(kMaxInputBlocks));
    for (const std::uint32_t i : {0u, 1u, 1000u, kMaxInputBlocks - 1}) {
        const Element c = InputConstant(i);
        for (const std::uint32_t divisor : {3u, 5u, 17u, 257u}) {
            EXPECT_NE(Power(c, kOrder / divisor), 1) << i << " " << divisor;
        }
    }
    EXPECT_EQ(RecoveryFactor(0, 0), 1);
    EXPECT_EQ(RecoveryFactor(3, 2), SlowMultiply(128, 128));
}

TEST(Galois16Test, EveryRegionPathGivesThePortableBytes) {
    std::mt19937 generator(11);
    const std::size_t kSize = 70000;
    std::vector<std::uint8_t> source(kSize + 64), start(kSize + 64);
    for (auto& b : source) b = static_cast<std::uint8_t>(generator());
    for (auto& b : start) b = static_cast<std::uint8_t>(generator());
    // The portable path against word-by-word multiplication.
    {
        const RegionFactor factor = MakeRegionFactor(0xBEEF);
        std::vector<std::uint8_t> out = start;
        MultiplyAddRegion(RegionPath::Portable, factor, source.data(), out.data(), 1000);
        for (std::size_t i = 0; i < 1000; i += 2) {
            const auto word = static_cast<Element>(source[i] | source[i + 1] << 8);
            const auto was = static_cast<Element>(start[i] | start[i + 1] << 8);
            const Element expected = was ^ Multiply(0xBEEF, word);
            ASSERT_EQ(out[i] | out[i + 1] << 8, expected) << i;
        }
    }
    for (const RegionPath path : {RegionPath::Ssse3, RegionPath::Avx2}) {
        if (!RegionPathAvailable(path)) {
            std::printf("region path %d: not on this CPU\n", static_cast<int>(path));
            continue;
        }
        for (const Element f : {Element{0}, Element{1}, Element{2}, Element{0x8000},
                                Element{0xFFFF}, Element{0x1234}}) {
            const RegionFactor factor = MakeRegionFactor(f);
            // Sizes around the vector widths, at offsets that are not aligned.
            for (const std::size_t size : {2u, 30u, 32u, 34u, 62u, 64u, 66u, 128u, 4098u, 70000u}) {
                for (const std::size_t offset : {0u, 2u, 6u}) {
                    std::vector<std::uint8_t> expected = start, actual = start;
                    MultiplyAddRegion(RegionPath::Portable, factor, source.data() + offset,
                                      expected.data() + offset, size);
                    MultiplyAddRegion(path, factor, source.data() + offset, actual.data() + offset,
                                      size);
                    ASSERT_EQ(actual, expected) << "path " << static_cast<int>(path) << " factor "
                                                << f << " size " << size << " offset " << offset;
                }
            }
        }
    }
    EXPECT_TRUE(RegionPathAvailable(FastestRegionPath()));
}

}  // namespace
}  // namespace tavrin::galois16
