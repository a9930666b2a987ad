#include "ops/recovery/block_solver.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <cstring>
#include <thread>

#include "ops/recovery/region_multiply.h"

namespace tavrin {
namespace {

using galois16::Element;

// The region arithmetic works on little-endian 16-bit words, as elements lie
// in memory here.
static_assert(std::endian::native == std::endian::little);

// What making one factor for the region arithmetic costs, in bytes of region
// work it would do meanwhile.
constexpr double kFactorCost = 256;
// A solve that costs less than this much region work (about a second) is
// never refused; one that costs more must cost at most this many times the
// computation of the blocks.
constexpr double kSolveFloor = 8.0 * (std::uint64_t{1} << 30);
constexpr double kSolveRatio = 4;
// Below this size a second thread costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = 256;

std::string Count(std::size_t n) {
    return std::to_string(n);
}

std::string Mebibytes(double bytes) {
    return std::to_string(static_cast<std::uint64_t>(bytes / (1 << 20) + 0.5)) + " MiB";
}

// Gauss-Jordan elimination of rows of width elements, [A | I], on one or two threads.
class Elimination {
  public:
    Elimination(std::vector<Element>& rows, std::size_t n) : rows_(rows), n_(n), width_(2 * n) {}

    bool Run() {
        if (n_ < kTwoThreadsFrom) {
            for (std::size_t c = 0; c < n_; ++c) {
                if (!Pivot(c)) return false;
                Eliminate(c, 0, n_);
            }
            return true;
        }
        std::barrier sync(2);
        bool singular = false;
        const std::size_t half = n_ / 2;
        std::thread helper([&] {
            for (std::size_t c = 0; c < n_; ++c) {
                sync.arrive_and_wait();  // the pivot row is ready
                if (singular) return;
                Eliminate(c, half, n_);
                sync.arrive_and_wait();  // every row is done with it
            }
        });
        for (std::size_t c = 0; c < n_; ++c) {
            singular = !Pivot(c);
            sync.arrive_and_wait();
            if (singular) break;
            Eliminate(c, 0, half);
            sync.arrive_and_wait();
        }
        helper.join();
        return !singular;
    }

  private:
    Element* Row(std::size_t r) { return rows_.data() + r * width_; }

    // Brings a row with a non-zero element in column c to row c and scales
    // it to 1 there; false when there is none.
    bool Pivot(std::size_t c) {
        std::size_t pivot = c;
        while (pivot < n_ && Row(pivot)[c] == 0) ++pivot;
        if (pivot == n_) return false;
        if (pivot != c) std::swap_ranges(Row(pivot) + c, Row(pivot) + width_, Row(c) + c);
        const Element scale = galois16::Inverse(Row(c)[c]);
        scratch_.assign(width_ - c, 0);
        MultiplyAddElements(scale, Row(c) + c, scratch_.data(), width_ - c);
        std::copy(scratch_.begin(), scratch_.end(), Row(c) + c);
        return true;
    }

    // Clears column c in rows [from, to) but the pivot's. Columns before c
    // are zero in the pivot row, so the work starts at c.
    void Eliminate(std::size_t c, std::size_t from, std::size_t to) {
        const Element* pivot = Row(c) + c;
        for (std::size_t r = from; r < to; ++r) {
            const Element factor = Row(r)[c];
            if (r != c && factor != 0) MultiplyAddElements(factor, pivot, Row(r) + c, width_ - c);
        }
    }

    std::vector<Element>& rows_;
    const std::size_t n_;
    const std::size_t width_;
    std::vector<Element> scratch_;
};

}  // namespace

std::size_t SolveMemory(std::size_t lost) {
    return lost * 2 * lost * sizeof(Element);
}

std::string SolveRefusal(const SolveShape& shape) {
    const double m = static_cast<double>(shape.lost);
    if (shape.lost == 0) return {};
    // The inversion holds its matrix beside the identity it turns into the
    // inverse; a few blocks must fit beside it.
    const double memory = static_cast<double>(SolveMemory(shape.lost));
    if (memory > static_cast<double>(shape.memoryBudget) / 2) {
        return "Rebuilding " + Count(shape.lost) + " lost blocks would need " + Mebibytes(memory) +
               " of memory to solve for them, more than the " +
               Mebibytes(static_cast<double>(shape.memoryBudget) / 2) + " allowed.";
    }
    const double outputs = static_cast<double>(shape.outputs);
    const double sources = static_cast<double>(shape.present) + m;
    // Elimination: m columns, m rows, rows of 2m elements less the columns
    // done; then each output's factors, m rows of the present blocks' factors.
    const double solve = 3 * m * m * m + m * m * kFactorCost +
                         outputs * m * (2 * static_cast<double>(shape.present) + kFactorCost);
    const double blocks = outputs * sources * (static_cast<double>(shape.blockSize) + kFactorCost);
    if (solve > kSolveFloor && solve > kSolveRatio * blocks) {
        return "Rebuilding " + Count(shape.lost) + " lost blocks of " + Count(shape.blockSize) +
               " bytes would take far longer to solve for than to compute: the recovery data's "
               "blocks are too small for that many.";
    }
    return {};
}

void MultiplyAddElements(Element factor, const Element* row, Element* out, std::size_t count) {
    if (factor == 0) return;
    galois16::MultiplyAddRegion(galois16::MakeRegionFactor(factor),
                                reinterpret_cast<const std::uint8_t*>(row),
                                reinterpret_cast<std::uint8_t*>(out), count * sizeof(Element));
}

std::optional<std::vector<Element>> InvertMatrix(
    std::size_t n, const std::function<Element(std::size_t, std::size_t)>& entry) {
    // [A | I], turned into [I | A's inverse].
    std::vector<Element> rows(n * 2 * n, 0);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) rows[r * 2 * n + c] = entry(r, c);
        rows[r * 2 * n + n + r] = 1;
    }
    if (!Elimination(rows, n).Run()) return std::nullopt;
    // The right halves, moved to the front in place: no second matrix.
    for (std::size_t r = 0; r < n; ++r) {
        std::memmove(rows.data() + r * n, rows.data() + r * 2 * n + n, n * sizeof(Element));
    }
    rows.resize(n * n);
    return rows;
}

}  // namespace tavrin
