#include "ops/recovery/block_solver.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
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

// Two threads meeting: each waits at Meet() until the other comes. (A mutex
// and a condition: the standard library's barrier can miss a wake-up where
// there is no futex, as under Windows.)
class Meeting {
  public:
    void Meet() {
        std::unique_lock lock(mutex_);
        if (++arrived_ == 2) {
            arrived_ = 0;
            ++round_;
            met_.notify_all();
            return;
        }
        const std::uint64_t round = round_;
        met_.wait(lock, [&] { return round_ != round; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable met_;
    int arrived_ = 0;
    std::uint64_t round_ = 0;
};

// Gauss-Jordan elimination of rows of width elements, [A | I], on one or two
// threads, a panel of columns at a time: the panel's pivot rows are made
// first (each 1 in its column and 0 in the panel's others), then every
// other row takes all of them while it is in the cache, so that a large
// matrix streams through memory once a panel, not once a column. Of the
// identity's half, only the columns of rows that were pivots are ever
// anything but 0 in a pivot row, so the work stops at the last of those.
class Elimination {
  public:
    Elimination(std::vector<Element>& rows, std::size_t n)
        : rows_(rows),
          n_(n),
          width_(2 * n),
          panel_(std::clamp<std::size_t>(kPanelBytes / (width_ * sizeof(Element)), 4, 32)),
          original_(n) {
        for (std::size_t r = 0; r < n; ++r) original_[r] = r;
    }

    bool Run() {
        if (n_ < kTwoThreadsFrom) {
            for (std::size_t c = 0, p; c < n_; c += p) {
                if ((p = BuildPanel(c)) == 0) return false;
                Apply(c, p, 0, n_);
            }
            return true;
        }
        Meeting sync;
        std::size_t c = 0;
        std::size_t p = 0;  // 0: singular
        const std::size_t half = n_ / 2;
        std::thread helper([&] {
            for (;;) {
                sync.Meet();  // the panel is ready
                if (p == 0 || c >= n_) return;
                Apply(c, p, half, n_);
                sync.Meet();  // every row has taken it
            }
        });
        for (; c < n_; c += p) {
            p = BuildPanel(c);
            sync.Meet();
            if (p == 0) break;
            Apply(c, p, 0, half);
            sync.Meet();
        }
        if (p != 0) sync.Meet();  // lets the helper see the end
        helper.join();
        return p != 0;
    }

  private:
    Element* Row(std::size_t r) { return rows_.data() + r * width_; }

    // The pivot rows for up to panel_ columns from c, in rows c on; how
    // many were made, 0 when the matrix is singular.
    std::size_t BuildPanel(std::size_t c) {
        std::size_t j = 0;
        for (; j < panel_ && c + j < n_; ++j) {
            const std::size_t column = c + j;
            std::size_t r = column;
            while (r < n_ && ValueAfter(r, c, j) == 0) ++r;
            if (r == n_) return 0;  // no row can have column's pivot
            if (r != column) {
                std::swap_ranges(Row(r) + c, Row(r) + width_, Row(column) + c);
                std::swap(original_[r], original_[column]);
            }
            end_ = std::max(end_, n_ + original_[column] + 1);
            TakePivots(column, c, j);
            const Element scale = galois16::Inverse(Row(column)[column]);
            scratch_.assign(end_ - c, 0);
            MultiplyAddElements(scale, Row(column) + c, scratch_.data(), end_ - c);
            std::copy(scratch_.begin(), scratch_.end(), Row(column) + c);
            // The panel's earlier pivots cleared in the new one's column.
            for (std::size_t l = 0; l < j; ++l) {
                MultiplyAddElements(Row(c + l)[column], Row(column) + c, Row(c + l) + c, end_ - c);
            }
        }
        return j;
    }

    // Row r's element in column c + j once it has taken the panel's j pivots
    // so far: they are 0 in each other's columns, so each takes the row's
    // element in its own column as it is.
    Element ValueAfter(std::size_t r, std::size_t c, std::size_t j) {
        Element value = Row(r)[c + j];
        for (std::size_t l = 0; l < j; ++l) {
            value ^= galois16::Multiply(Row(r)[c + l], Row(c + l)[c + j]);
        }
        return value;
    }

    // Row r takes the pivots of columns c to c + count - 1.
    void TakePivots(std::size_t r, std::size_t c, std::size_t count) {
        for (std::size_t l = 0; l < count; ++l) {
            const Element factor = Row(r)[c + l];
            if (factor != 0) MultiplyAddElements(factor, Row(c + l) + c, Row(r) + c, end_ - c);
        }
    }

    // Rows [from, to) but the panel's own take its pivots. Columns before c
    // are zero in the pivot rows, so the work starts at c.
    void Apply(std::size_t c, std::size_t count, std::size_t from, std::size_t to) {
        for (std::size_t r = from; r < to; ++r) {
            if (r < c || r >= c + count) TakePivots(r, c, count);
        }
    }

    // The rows a panel's pivots and the row taking them may hold in the
    // second-level cache.
    static constexpr std::size_t kPanelBytes = std::size_t{192} << 10;

    std::vector<Element>& rows_;
    const std::size_t n_;
    const std::size_t width_;
    const std::size_t panel_;
    // Each row's place in the matrix as given, and the end of the columns
    // the pivot rows so far may be other than 0 in.
    std::vector<std::size_t> original_;
    std::size_t end_ = 0;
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
    // Elimination: m columns, m rows, rows of about m elements each (bytes
    // of two); then each output's factors, m rows of the present blocks' factors.
    const double solve = 2 * m * m * m + m * m * kFactorCost +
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
