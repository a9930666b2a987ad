// The inversion behind every rebuild, and the bounds on what a set may ask
// of it.
#include "ops/recovery/block_solver.h"

#include <gtest/gtest.h>

#include <random>

namespace tavrin {
namespace {

using galois16::Element;

TEST(BlockSolverTest, TheInverseTimesTheMatrixIsTheIdentity) {
    // One thread below 256 rows, two from there; random elements, and rows
    // in reverse order (each pivot from the far end, so rows change places).
    for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{300}})
        for (const bool reversed : {false, true}) {
            // Seeding with `n` makes each size's matrix the same on every run.
            std::mt19937 random(static_cast<unsigned>(n));
            std::vector<Element> matrix(n * n);
            for (std::size_t r = 0; r < n; ++r) {
                for (std::size_t c = 0; c < n; ++c) {
                    // Yields 1 to 65535, never 0.
                    const auto e = static_cast<Element>(random() % 65535 + 1);
                    // In the reversed shape the anti-diagonal holds nonzero elements, entries
                    // below it may be 0 after `& 7`, and entries above are 0. For n = 7, row 0 is
                    // nonzero only in column 6, so column 0's pivot must come from row 6.
                    matrix[r * n + c] = !reversed        ? e
                                        : r + c + 1 == n ? e
                                        : r + c + 1 > n  ? e & 7
                                                         : 0;
                }
            }
            // Entries are read through a callback from row and column to element.
            const auto inverse =
                InvertMatrix(n, [&](std::size_t r, std::size_t c) { return matrix[r * n + c]; });
            ASSERT_TRUE(inverse.has_value()) << n;
            for (std::size_t r = 0; r < n; ++r) {
                for (std::size_t c = 0; c < n; ++c) {
                    Element sum = 0;
                    for (std::size_t k = 0; k < n; ++k) {
                        // Addition in `galois16` is XOR, so each sum is a row of the inverse times
                        // a column of the matrix.
                        sum ^= galois16::Multiply((*inverse)[r * n + k], matrix[k * n + c]);
                    }
                    ASSERT_EQ(sum, r == c ? 1 : 0) << n << ": " << r << ", " << c;
                }
            }
        }
}

TEST(BlockSolverTest, ASingularMatrixHasNoInverse) {
    for (const std::size_t n : {std::size_t{2}, std::size_t{260}}) {
        // The last row twice the first.
        const auto entry = [n](std::size_t r, std::size_t c) {
            // The last row reuses row 0's entries, and the next line doubles them.
            const std::size_t row = r + 1 == n ? 0 : r;
            const auto e = static_cast<Element>((row * 7919 + c * 104729 + row * c) % 65535 + 1);
            // A field multiple of another row makes the rows dependent, so no inverse exists.
            return r + 1 == n ? galois16::Multiply(e, 2) : e;
        };
        // 260 rows is past the 256-row mark the comment above names.
        EXPECT_FALSE(InvertMatrix(n, entry).has_value()) << n;
    }
}

TEST(BlockSolverTest, OnlySolvesOutOfProportionWithTheRebuildAreRefused) {
    struct Case {
        std::size_t lost, present, blockSize;
        const char* refusal;  // the start of it; none when accepted
    };
    const Case cases[] = {
        {26, 230, 4194304, nullptr},
        {5000, 27000, 4096, nullptr},
        {1024, 1024, 4, nullptr},  // about a second at most
        {2048, 2048, 4, "Rebuilding 2048 lost blocks of 4 bytes would take far longer"},
        {16384, 0, 4, "Rebuilding 16384 lost blocks would need 1024 MiB of memory"},
        {6000, 26000, 4194304, "Rebuilding 6000 lost blocks would need 137 MiB of memory"},
    };
    // Every case is judged against a 256 MiB budget and with as many outputs as lost blocks.
    for (const Case& c : cases) {
        SolveShape shape;
        shape.lost = c.lost;
        shape.present = c.present;
        shape.outputs = c.lost;
        shape.blockSize = c.blockSize;
        // 256 << 20 is 268,435,456 bytes, i.e. 256 MiB.
        shape.memoryBudget = std::size_t{256} << 20;
        const std::string refusal = SolveRefusal(shape);
        // Accepted shapes, such as 26 lost 4 MiB blocks, must give an empty refusal.
        if (c.refusal == nullptr) {
            EXPECT_EQ(refusal, "") << c.lost;
        } else {
            // An offset of 0 from `rfind(..., 0)` means the refusal begins with the expected text;
            // the numbers in it follow the shape.
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        }
    }
}

}  // namespace
}  // namespace tavrin
