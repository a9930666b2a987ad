#include "split_by_lines.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "file_errors.h"
#include "file_search.h"
#include "file_streams.h"
#include "path_rules.h"
#include "piece_stem.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {
namespace {

// The line breaks among 64 bytes of input, bit i standing for byte i.
struct BreakBits {
    std::uint64_t ends = 0;   // bytes that end a line: a CR, or an LF not right after a CR
    std::uint64_t skips = 0;  // LFs right after a CR: the second half of a CR LF
};

// Finds the line breaks 64 bytes at a time, so that the work per byte is a
// few vector instructions and the work per line a few bit operations,
// however short the lines. Remembers whether the last byte it saw was a CR,
// so that a CR LF split between two calls (or two read blocks) is one break.
class BreakFinder {
  public:
    BreakBits Next64(const char* data) {
        std::uint64_t lf = 0;
        std::uint64_t cr = 0;
        Scan64(data, &lf, &cr);
        return Classify(lf, cr, 64);
    }

    // The last 1 to 63 bytes of a block; bits past size are 0.
    BreakBits NextTail(const char* data, std::size_t size) {
        char padded[64] = {};
        std::memcpy(padded, data, size);
        std::uint64_t lf = 0;
        std::uint64_t cr = 0;
        Scan64(padded, &lf, &cr);
        return Classify(lf, cr, size);
    }

  private:
    BreakBits Classify(std::uint64_t lf, std::uint64_t cr, std::size_t size) {
        BreakBits bits;
        bits.skips = lf & ((cr << 1) | (crBefore_ ? 1 : 0));
        bits.ends = (lf | cr) & ~bits.skips;
        crBefore_ = ((cr >> (size - 1)) & 1) != 0;
        return bits;
    }

    static void Scan64(const char* data, std::uint64_t* lf, std::uint64_t* cr) {
#if defined(__SSE2__)
        const __m128i lfs = _mm_set1_epi8('\n');
        const __m128i crs = _mm_set1_epi8('\r');
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
            const auto lfBits =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)));
            const auto crBits =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)));
            *lf |= std::uint64_t{lfBits} << (16 * k);
            *cr |= std::uint64_t{crBits} << (16 * k);
        }
#else
        for (int i = 0; i < 64; ++i) {
            *lf |= std::uint64_t{data[i] == '\n'} << i;
            *cr |= std::uint64_t{data[i] == '\r'} << i;
        }
#endif
    }

    bool crBefore_ = false;
};

// Room past the end of every buffer, so that a short line can be moved as
// one fixed-size copy (a few vector instructions) whatever its length.
constexpr std::size_t kShortCopy = 128;

// One piece file at a time, written through a buffer so that short lines do
// not each cost a system call. Full buffers go out as writes of exactly
// kPieceWriteSize bytes, so every write but a piece's last starts on a page
// boundary and the kernel can keep the file in large pages.
class PieceWriter {
  public:
    PieceWriter(ProgressSink& progress, FilePermissions permissions)
        : progress_(progress),
          permissions_(permissions),
          buffer_(std::make_unique<char[]>(kPieceWriteSize + kShortCopy)) {}

    bool IsOpen() const { return file_.has_value(); }

    // Never replaces a file, even one that appeared since the stem was chosen.
    void Open(const std::string& path) {
        file_.emplace(path, OutputFile::Mode::New, permissions_);
        path_ = path;
    }

    // A line and its CR LF. kShortCopy bytes from data on must be readable.
    void AppendLine(const char* data, std::size_t size) {
        if (size + 2 <= kShortCopy) {
            char* to = buffer_.get() + used_;
            std::memcpy(to, data, kShortCopy);
            to[size] = '\r';
            to[size + 1] = '\n';
            used_ += size + 2;
            if (used_ >= kPieceWriteSize) WriteFull();
        } else {
            Append(data, size);
            Append("\r\n", 2);
        }
    }

    void Append(const char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t n = std::min(size, kPieceWriteSize - used_);
            std::memcpy(buffer_.get() + used_, data, n);
            used_ += n;
            data += n;
            size -= n;
            if (used_ == kPieceWriteSize) WriteFull();
        }
    }

    // Writes what is buffered and closes the file, reporting a failure to store it.
    void Finish() {
        file_->Write(buffer_.get(), used_);
        used_ = 0;
        file_->Close();
        file_.reset();
        progress_.FileWritten(path_);
    }

  private:
    // Writes the first kPieceWriteSize bytes and keeps the rest (less than
    // kShortCopy) for the next write.
    void WriteFull() {
        file_->Write(buffer_.get(), kPieceWriteSize);
        used_ -= kPieceWriteSize;
        std::memmove(buffer_.get(), buffer_.get() + kPieceWriteSize, used_);
    }

    ProgressSink& progress_;
    const FilePermissions permissions_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;  // below kPieceWriteSize between calls
    std::optional<OutputFile> file_;
    std::string path_;
};

// Cuts the input, block after block, into pieces of linesPerFile lines,
// each line ending in CR LF. A piece is created when its first line comes.
class LineCutter {
  public:
    LineCutter(std::int32_t linesPerFile, std::string piecePrefix, std::string pieceSuffix,
               PieceWriter& piece)
        : linesPerPiece_(LinesPerPiece(linesPerFile)),
          piecePrefix_(std::move(piecePrefix)),
          pieceSuffix_(std::move(pieceSuffix)),
          piece_(piece) {}

    // The next block of the input; kShortCopy bytes past its end must be readable.
    void Cut(const char* data, std::size_t size) {
        const char* lineStart = data;
        std::size_t at = 0;
        for (; at + 64 <= size; at += 64) {
            CutChunk(data + at, finder_.Next64(data + at), lineStart);
        }
        if (at < size) CutChunk(data + at, finder_.NextTail(data + at, size - at), lineStart);
        // A line that goes on in the next block.
        if (const char* end = data + size; lineStart != end) {
            if (!piece_.IsOpen()) OpenPiece();
            piece_.Append(lineStart, static_cast<std::size_t>(end - lineStart));
            inLine_ = true;
        }
    }

    // After the last block: a last line without a break gets one like the others.
    void End() {
        if (inLine_) {
            piece_.Append("\r\n", 2);
            inLine_ = false;
            CountLine();
        }
        if (piece_.IsOpen()) piece_.Finish();
    }

  private:
    // The lines in one piece. The batch rule counts the lines taken up to
    // linesPerFile and closes the piece when the count gets there: after
    // linesPerFile lines for 1 and up; after one line for 0 (the count stays
    // 0, which equals it at once); never below 0, so all lines go into one.
    static std::int64_t LinesPerPiece(std::int32_t linesPerFile) {
        if (linesPerFile > 0) return linesPerFile;
        if (linesPerFile == 0) return 1;
        return INT64_MAX;
    }

    // Writes the lines that end in the 64 bytes at chunk; lineStart follows along.
    void CutChunk(const char* chunk, BreakBits bits, const char*& lineStart) {
        for (std::uint64_t events = bits.ends | bits.skips; events != 0; events &= events - 1) {
            const int bit = std::countr_zero(events);
            const char* lineBreak = chunk + bit;
            if ((bits.ends >> bit) & 1) {
                const auto size = static_cast<std::size_t>(lineBreak - lineStart);
                if (!piece_.IsOpen()) OpenPiece();
                piece_.AppendLine(lineStart, size);
                inLine_ = false;
                CountLine();
            }
            lineStart = lineBreak + 1;
        }
    }

    void OpenPiece() {
        piece_.Open(piecePrefix_ + std::to_string(number_) + pieceSuffix_);
        linesInPiece_ = 0;
    }

    void CountLine() {
        if (++linesInPiece_ == linesPerPiece_) {
            piece_.Finish();
            ++number_;
        }
    }

    const std::int64_t linesPerPiece_;
    const std::string piecePrefix_;
    const std::string pieceSuffix_;
    PieceWriter& piece_;
    BreakFinder finder_;
    std::int64_t number_ = 1;
    std::int64_t linesInPiece_ = 0;
    bool inLine_ = false;  // a line started in an earlier block goes on
};

}  // namespace

bool RequestSplitByLines(const SplitByLinesRequest& request, ProgressSink& progress,
                         Notifier& notifier) {
    if (!FileExists(request.inputPath)) {
        notifier.ShowMessage("File does not exists " + request.inputPath);
        return false;
    }
    if (!DirectoryExists(request.outputDir)) {
        notifier.ShowMessage("Directory does not exists " + request.outputDir);
        return false;
    }
    progress.Show();
    SplitByLines(request.inputPath, request.outputDir, request.linesPerFile, progress);
    notifier.ShowMessage("Done.");
    progress.ResetAndHide();
    return true;
}

void SplitByLines(std::string_view inputPath, std::string_view outputDir, std::int32_t linesPerFile,
                  ProgressSink& progress) {
    ProgressTracker tracker(progress);
    tracker.Set(0);
    const std::string stem = UniquePieceStem(FileNamePart(inputPath), outputDir);
    InputFile input(inputPath);
    // One pass over what the input held when opened: the pieces are one
    // reading of it, and appends made meanwhile neither get in nor keep the
    // split going. An input that ends sooner was cut short under us.
    const std::int64_t size = input.SizeAtOpen();
    ByteCounter counter(progress, size);
    PieceWriter piece(progress, input.Permissions());
    LineCutter cutter(linesPerFile, WithTrailingDelimiter(outputDir),
                      "-" + stem + ExtensionOf(inputPath), piece);
    const auto block = std::make_unique<char[]>(kTextBlockSize + kShortCopy);
    std::int64_t consumed = 0;
    while (consumed < size) {
        counter.CheckStop();
        const std::size_t got = input.ReadSome(
            block.get(), static_cast<std::size_t>(std::min<std::int64_t>(
                             size - consumed, static_cast<std::int64_t>(kTextBlockSize))));
        if (got == 0) throw StreamReadError();
        cutter.Cut(block.get(), got);
        consumed += static_cast<std::int64_t>(got);
        counter.Advance(static_cast<std::int64_t>(got));
        // 100 only once the last piece is written.
        if (consumed < size) tracker.Set(std::min(PercentOf(consumed, size), 99));
    }
    cutter.End();
    tracker.Set(100);
}

}  // namespace tavrin
