#include "split_by_lines.h"

#include <unistd.h>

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

// Reads the input in blocks of kCopyBufferSize bytes, so that memory stays
// the same for any file size and any line length.
class BlockReader {
  public:
    BlockReader(InputFile& input, ProgressSink& progress)
        : input_(input),
          block_(std::make_unique<char[]>(kCopyBufferSize)),
          counter_(progress, 2 * input.Size()) {}

    // The next block's size; 0 at the end of the input.
    std::size_t Next() {
        counter_.CheckStop();
        const std::size_t size = input_.ReadSome(block_.get(), kCopyBufferSize);
        counter_.Advance(static_cast<std::int64_t>(size));
        return size;
    }
    const char* Data() const { return block_.get(); }

    // Back to the start of the input for another pass.
    void Rewind() {
        if (::lseek(input_.Descriptor(), 0, SEEK_SET) != 0) throw StreamReadError();
    }

  private:
    InputFile& input_;
    std::unique_ptr<char[]> block_;
    ByteCounter counter_;  // both passes count
};

// The line breaks in a block: every LF and CR, less the LFs that complete a
// CR LF. crBefore tells whether the previous block ended in a CR. Counting
// needs no positions, so the bytes are compared 16 at a time and the
// matches summed in vector lanes.
std::int64_t CountBreaks(const char* data, std::size_t size, bool crBefore) {
    std::int64_t breaks = crBefore && data[0] == '\n' ? -1 : 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    // Each vector is compared with the one a byte later as well, for CR LF;
    // a lane gains at most 1 a round, so 255 rounds fit its byte.
    while (size - at > 16) {
        const std::size_t rounds = std::min<std::size_t>((size - at - 1) / 16, 255);
        __m128i sums = zero;
        for (std::size_t r = 0; r < rounds; ++r, at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
            const __m128i isCr = _mm_cmpeq_epi8(v, crs);
            const __m128i isBreak = _mm_or_si128(_mm_cmpeq_epi8(v, lfs), isCr);
            const __m128i isCrLf = _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lfs));
            sums = _mm_add_epi8(_mm_sub_epi8(sums, isBreak), isCrLf);
        }
        const __m128i total = _mm_sad_epu8(sums, zero);
        breaks += _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total));
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == '\n') {
            ++breaks;
        } else if (data[at] == '\r') {
            ++breaks;
            if (at + 1 < size && data[at + 1] == '\n') ++at;
        }
    }
    return breaks;
}

// CR LF, a lone LF and a lone CR each end a line; a break at the very end
// starts no further line.
std::int64_t CountLines(BlockReader& reader) {
    std::int64_t count = 0;
    bool crBefore = false;
    bool lineOpen = false;
    while (const std::size_t size = reader.Next()) {
        const char* data = reader.Data();
        count += CountBreaks(data, size, crBefore);
        crBefore = data[size - 1] == '\r';
        lineOpen = !crBefore && data[size - 1] != '\n';
    }
    return count + (lineOpen ? 1 : 0);
}

// The progress of line j is round(j / (count - 1) * 100). It never falls as
// j grows, so the lines where it changes can be found by bisection, leaving
// one comparison per line instead of a division and a rounding.
class LineProgress {
  public:
    explicit LineProgress(std::int64_t count) : lastLine_(count - 1) {}

    int At(std::int64_t line) const { return PercentOf(line, lastLine_); }

    // The first line after this one whose progress differs; past the last
    // line when there is none.
    std::int64_t NextChange(std::int64_t line) const {
        const int current = At(line);
        std::int64_t low = line + 1;
        std::int64_t high = lastLine_ + 1;
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (At(middle) != current) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    }

  private:
    std::int64_t lastLine_;
};

// One piece file at a time, written through a buffer of kCopyBufferSize
// bytes so that short lines do not each cost a system call.
class PieceWriter {
  public:
    explicit PieceWriter(ProgressSink& progress)
        : progress_(progress), buffer_(std::make_unique<char[]>(kCopyBufferSize)) {}

    bool IsOpen() const { return file_.has_value(); }

    // Never replaces a file, even one that appeared since the stem was chosen.
    void Open(const std::string& path) {
        file_.emplace(path, OutputFile::Mode::New);
        path_ = path;
    }

    void Append(const char* data, std::size_t size) {
        while (size > kCopyBufferSize - used_) {
            const std::size_t room = kCopyBufferSize - used_;
            std::memcpy(buffer_.get() + used_, data, room);
            used_ += room;
            data += room;
            size -= room;
            Flush();
        }
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }

    // Where the next bytes go when at least size bytes are free; null otherwise.
    char* FreeSpace(std::size_t size) {
        return kCopyBufferSize - used_ >= size ? buffer_.get() + used_ : nullptr;
    }
    // Takes size bytes written at FreeSpace() as written.
    void Commit(std::size_t size) { used_ += size; }

    // Writes what is buffered and closes the file, reporting a failure to store it.
    void Finish() {
        Flush();
        file_->Close();
        file_.reset();
        progress_.FileWritten(path_);
    }

  private:
    void Flush() {
        file_->Write(buffer_.get(), used_);
        used_ = 0;
    }

    ProgressSink& progress_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::optional<OutputFile> file_;
    std::string path_;
};

// Writes the counted lines into pieces of linesPerFile lines, each line
// ending in CR LF. A piece is created when its first line comes.
class LineCutter {
  public:
    LineCutter(std::int64_t count, std::int32_t linesPerFile, std::string piecePrefix,
               std::string pieceSuffix, ProgressSink& progress)
        : count_(count),
          linesPerFile_(linesPerFile),
          piecePrefix_(std::move(piecePrefix)),
          pieceSuffix_(std::move(pieceSuffix)),
          tracker_(progress),
          lineProgress_(count),
          piece_(progress) {}

    void Run(BlockReader& reader) {
        while (line_ < count_) {
            const std::size_t size = reader.Next();
            if (size == 0) break;
            CutBlock(reader.Data(), size);
        }
        // A last line without a break gets one like the others.
        if (inLine_) {
            piece_.Append("\r\n", 2);
            EndLine();
        }
        // Only when the file shrank since it was counted.
        if (piece_.IsOpen()) piece_.Finish();
    }

  private:
    // Lines this short (with their CR LF) are copied as one fixed-size move,
    // which the compiler turns into a few vector instructions.
    static constexpr std::size_t kShortCopy = 128;

    void CutBlock(const char* data, std::size_t size) {
        const char* lineStart = data;
        const char* const end = data + size;
        std::size_t at = 0;
        for (; at + 64 <= size; at += 64) {
            if (!CutChunk(data + at, finder_.Next64(data + at), lineStart, end)) return;
        }
        if (at < size &&
            !CutChunk(data + at, finder_.NextTail(data + at, size - at), lineStart, end)) {
            return;
        }
        // A line that goes on in the next block.
        if (lineStart != end) {
            if (!inLine_) StartLine();
            piece_.Append(lineStart, static_cast<std::size_t>(end - lineStart));
        }
    }

    // Writes the lines that end in the chunk; lineStart follows along. False
    // once the counted lines are all written, should the file have grown since.
    bool CutChunk(const char* chunk, BreakBits bits, const char*& lineStart, const char* end) {
        for (std::uint64_t events = bits.ends | bits.skips; events != 0; events &= events - 1) {
            const int bit = std::countr_zero(events);
            const char* lineBreak = chunk + bit;
            if ((bits.ends >> bit) & 1) {
                const auto size = static_cast<std::size_t>(lineBreak - lineStart);
                char* to = nullptr;
                // Most lines are short and change nothing but the line number.
                if (line_ != nextStop_ && size + 2 <= kShortCopy &&
                    end - lineStart >= static_cast<std::ptrdiff_t>(kShortCopy) &&
                    (to = piece_.FreeSpace(kShortCopy)) != nullptr) {
                    std::memcpy(to, lineStart, kShortCopy);
                    to[size] = '\r';
                    to[size + 1] = '\n';
                    piece_.Commit(size + 2);
                    ++line_;
                } else {
                    if (!inLine_) StartLine();
                    piece_.Append(lineStart, size);
                    piece_.Append("\r\n", 2);
                    EndLine();
                    if (line_ == count_) return false;
                }
            }
            lineStart = lineBreak + 1;
        }
        return true;
    }

    void StartLine() {
        if (line_ == nextChange_) {
            tracker_.Set(lineProgress_.At(line_));
            nextChange_ = lineProgress_.NextChange(line_);
        }
        if (!piece_.IsOpen()) {
            piece_.Open(piecePrefix_ + std::to_string(number_) + pieceSuffix_);
            closingLine_ = ClosingLine(line_);
        }
        inLine_ = true;
        nextStop_ = line_;
    }

    void EndLine() {
        inLine_ = false;
        if (line_ == closingLine_) {
            piece_.Finish();
            ++number_;
        }
        ++line_;
        nextStop_ = piece_.IsOpen() ? std::min(nextChange_, closingLine_) : line_;
    }

    // The line that closes the piece whose first line is given. The batch
    // rule counts the lines taken up to linesPerFile and closes the piece
    // when the count gets there or at the last line: linesPerFile lines for
    // 1 and up; one line for 0 (the count stays 0, which equals it at once);
    // all the rest below 0 (the count never gets there).
    std::int64_t ClosingLine(std::int64_t first) const {
        if (linesPerFile_ > 0) return std::min(first + linesPerFile_ - 1, count_ - 1);
        if (linesPerFile_ == 0) return first;
        return count_ - 1;
    }

    const std::int64_t count_;
    const std::int32_t linesPerFile_;
    const std::string piecePrefix_;
    const std::string pieceSuffix_;
    ProgressTracker tracker_;
    const LineProgress lineProgress_;
    BreakFinder finder_;
    PieceWriter piece_;
    std::int64_t line_ = 0;
    std::int64_t number_ = 1;
    std::int64_t nextChange_ = 0;   // where the progress moves next
    std::int64_t closingLine_ = 0;  // the last line of the open piece
    // The next line that starts or closes a piece or moves the progress;
    // the lines before it need nothing but copying.
    std::int64_t nextStop_ = 0;
    bool inLine_ = false;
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
    const std::string stem = UniquePieceStem(FileNamePart(inputPath), outputDir);
    InputFile input(inputPath);
    BlockReader reader(input, progress);
    // The progress of each line depends on how many there are: one pass to
    // count them, a second to cut, so that memory does not grow with the file.
    const std::int64_t count = CountLines(reader);
    reader.Rewind();
    LineCutter cutter(count, linesPerFile, WithTrailingDelimiter(outputDir),
                      "-" + stem + ExtensionOf(inputPath), progress);
    cutter.Run(reader);
}

}  // namespace tavrin
