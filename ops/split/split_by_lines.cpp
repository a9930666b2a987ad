#include "ops/split/split_by_lines.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/piece_stem.h"
#include "ops/split/split_checks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {
namespace {

// The line feeds and carriage returns among 64 bytes, bit i standing for
// byte i: a few vector instructions for 64 bytes, so that the work per line
// is a few bit operations, however short the lines.
struct Breaks64 {
    std::uint64_t lf;
    std::uint64_t cr;
};

inline Breaks64 Scan64(const char* data) {
#if defined(__SSE2__)
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    const auto* at = reinterpret_cast<const __m128i*>(data);
    const __m128i v0 = _mm_loadu_si128(at);
    const __m128i v1 = _mm_loadu_si128(at + 1);
    const __m128i v2 = _mm_loadu_si128(at + 2);
    const __m128i v3 = _mm_loadu_si128(at + 3);
    const auto mask = [](__m128i v, __m128i c) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))};
    };
    return {mask(v0, lfs) | mask(v1, lfs) << 16 | mask(v2, lfs) << 32 | mask(v3, lfs) << 48,
            mask(v0, crs) | mask(v1, crs) << 16 | mask(v2, crs) << 32 | mask(v3, crs) << 48};
#else
    Breaks64 breaks{0, 0};
    for (int i = 0; i < 64; ++i) {
        breaks.lf |= std::uint64_t{data[i] == '\n'} << i;
        breaks.cr |= std::uint64_t{data[i] == '\r'} << i;
    }
    return breaks;
#endif
}

// Room past the end of every buffer, so that a short line can be moved as
// one fixed-size copy (a few vector instructions) whatever its length, and
// the last bytes of a block be scanned 64 at a time.
constexpr std::size_t kShortCopy = 128;

// Pieces are written from blocks that hold this many runs of
// kPieceWriteSize bytes (or as many small pieces as fit), with room after
// them for a short copy. With a manifest the full block then goes to the
// hasher whole, so that the bytes are hashed where they are, never read back.
constexpr std::size_t kRunsPerBlock = 4;
constexpr std::size_t kWriteBlockSize = kRunsPerBlock * kPieceWriteSize + kShortCopy;

// One piece file at a time, written through a block so that short lines do
// not each cost a system call. Full runs go out as writes of exactly
// kPieceWriteSize bytes, so every write but a piece's last starts on a page
// boundary of the file and the kernel can keep it in large pages. The
// cutter puts short lines straight at Cursor() while it is below
// FullMark(), which leaves kShortCopy bytes of room.
class PieceWriter {
  public:
    // Without a manifest, one block of its own is used over and over.
    PieceWriter(ProgressSink& progress, FilePermissions permissions, ManifestWriter* manifest)
        : progress_(progress),
          manifest_(manifest),
          hasher_(manifest != nullptr ? &manifest->Blocks() : nullptr),
          permissions_(permissions) {
        if (hasher_ != nullptr) {
            block_ = &hasher_->Take();
        } else {
            ownMemory_ = std::make_unique<char[]>(kWriteBlockSize);
            ownBlock_.data = ownMemory_.get();
            block_ = &ownBlock_;
        }
        base_ = cursor_ = block_->data;
    }

    bool IsOpen() const { return piece_.has_value(); }

    // Never replaces a file, even one that appeared since the stem was
    // chosen; the piece has its name only once it is whole.
    void Open(const std::string& path) {
        piece_.emplace(path, permissions_, ExistingFile::Keep);
        path_ = path;
        written_ = 0;
    }

    char* Cursor() const { return cursor_; }
    void SetCursor(char* cursor) { cursor_ = cursor; }
    char* FullMark() const { return base_ + kPieceWriteSize; }

    void Append(const char* data, std::size_t size) {
        for (;;) {
            if (cursor_ >= FullMark()) WriteFull();
            const std::size_t n = std::min(size, static_cast<std::size_t>(FullMark() - cursor_));
            std::memcpy(cursor_, data, n);
            cursor_ += n;
            data += n;
            size -= n;
            if (size == 0) return;
        }
    }

    // Writes what is buffered and closes the file, reporting a failure to store it.
    void Finish() {
        Write(static_cast<std::size_t>(cursor_ - base_));
        if (hasher_ != nullptr) {
            block_->pieceEnds.push_back(static_cast<std::size_t>(base_ - block_->data));
        }
        piece_->Commit();
        piece_.reset();
        if (manifest_ != nullptr) manifest_->Add(path_, written_);
        progress_.FileWritten(path_);
        MakeRoom();
    }

    // After the last piece: what the hasher has not had yet.
    void HandOverLast() {
        if (hasher_ == nullptr) return;
        block_->size = static_cast<std::size_t>(base_ - block_->data);
        hasher_->Hand();
    }

  private:
    // Writes the first kPieceWriteSize bytes; the rest (less than
    // kShortCopy) stays for the next write.
    void WriteFull() {
        Write(kPieceWriteSize);
        MakeRoom();
    }

    void Write(std::size_t size) {
        piece_->File().Write(base_, size);
        base_ += size;
        written_ += static_cast<std::int64_t>(size);
    }

    // Keeps room for a full run and a short copy after base_: when the
    // block has none left, the written part goes to the hasher and what
    // is not written yet moves to the start of the next block.
    void MakeRoom() {
        if (base_ + kPieceWriteSize + kShortCopy <= block_->data + kWriteBlockSize) return;
        const char* const rest = base_;
        const auto restSize = static_cast<std::size_t>(cursor_ - base_);
        if (hasher_ != nullptr) {
            block_->size = static_cast<std::size_t>(base_ - block_->data);
            hasher_->Hand();
            block_ = &hasher_->Take();
        }
        std::memmove(block_->data, rest, restSize);
        base_ = block_->data;
        cursor_ = base_ + restSize;
    }

    ProgressSink& progress_;
    ManifestWriter* const manifest_;  // none: no manifest
    BlockHasher* const hasher_;
    const FilePermissions permissions_;
    std::unique_ptr<char[]> ownMemory_;
    BlockHasher::Block ownBlock_;
    BlockHasher::Block* block_ = nullptr;
    char* base_ = nullptr;    // the first byte of the open piece not written yet
    char* cursor_ = nullptr;  // below FullMark() + kShortCopy
    std::optional<TemporaryOutput> piece_;
    std::string path_;
    std::int64_t written_ = 0;  // bytes of the open piece written so far
};

// Cuts the input, block after block, into pieces of linesPerFile lines,
// each line ending in CR LF, or as it ended. A piece is created when its
// first line comes. With repeatFirstLine, the first line is kept aside and
// opens every piece.
class LineCutter {
  public:
    LineCutter(std::int32_t linesPerFile, bool repeatFirstLine, LineEndings endings,
               std::string piecePrefix, std::string pieceSuffix, PieceWriter& piece)
        : linesPerPiece_(LinesPerPiece(linesPerFile)),
          piecePrefix_(std::move(piecePrefix)),
          pieceSuffix_(std::move(pieceSuffix)),
          piece_(piece),
          readingFirstLine_(repeatFirstLine),
          repeatFirstLine_(repeatFirstLine),
          keepEndings_(endings == LineEndings::Keep) {}

    // The next block of the input. It must be followed by kShortCopy
    // readable bytes, the first 64 of them zero (neither CR nor LF).
    void Cut(const char* data, std::size_t size) {
        if (keepEndings_) {
            CutKeepingEndings(data, size);
        } else {
            CutEndingInCrLf(data, size);
        }
    }

    // After the last block: a last line without a break gets one like the
    // others (none when the endings are kept).
    void End() {
        if (inLine_) EndLine("", 0);
        // A first line with nothing after it still makes its piece.
        if (repeatFirstLine_ && !readingFirstLine_ && number_ == 1 && !piece_.IsOpen()) {
            OpenPiece();
        }
        if (piece_.IsOpen()) piece_.Finish();
    }

  private:
    // Each line written with CR LF for its break. Kept out of line, as the
    // other: inlined into its caller, the loop's state no longer fits in
    // registers.
    [[gnu::noinline]] void CutEndingInCrLf(const char* data, std::size_t size) {
        const char* const end = data + size;
        const char* lineStart = data;
        // Kept in locals while lines are short and the piece goes on, since
        // every byte stored could otherwise be a write to the members.
        char* out = piece_.Cursor();
        char* fullMark = piece_.FullMark();
        std::int64_t linesLeft = linesLeft_;
        std::uint64_t crBefore = crBefore_ ? 1 : 0;
        for (const char* chunk = data; chunk < end; chunk += 64) {
            const auto [lf, cr] = Scan64(chunk);
            // A CR ends a line, and so does an LF unless it follows a CR,
            // also one at the end of the previous chunk or block.
            const std::uint64_t lfAfterCr = lf & (cr << 1 | crBefore);
            const std::uint64_t ends = (lf | cr) & ~lfAfterCr;
            crBefore = cr >> 63;
            for (std::uint64_t events = lf | cr; events != 0; events &= events - 1) {
                const int bit = std::countr_zero(events);
                const char* lineBreak = chunk + bit;
                if ((ends >> bit) & 1) {
                    const auto length = static_cast<std::size_t>(lineBreak - lineStart);
                    if (linesLeft > 1 && length + 2 <= kShortCopy && out < fullMark) {
                        std::memcpy(out, lineStart, kShortCopy);
                        out[length] = '\r';
                        out[length + 1] = '\n';
                        out += length + 2;
                        --linesLeft;
                    } else {
                        piece_.SetCursor(out);
                        linesLeft_ = linesLeft;
                        EndLine(lineStart, length);
                        out = piece_.Cursor();
                        fullMark = piece_.FullMark();
                        linesLeft = linesLeft_;
                    }
                }
                lineStart = lineBreak + 1;
            }
        }
        piece_.SetCursor(out);
        linesLeft_ = linesLeft;
        crBefore_ = end[-1] == '\r';
        // A line that goes on in the next block.
        inLine_ = lineStart != end;
        if (inLine_) AppendToLine(lineStart, static_cast<std::size_t>(end - lineStart));
    }

    // Each line written with its own break, which ends with its last byte:
    // the LF of CR LF, a lone LF, a CR that no LF follows. A CR that ends
    // the block waits for the next one to say which.
    [[gnu::noinline]] void CutKeepingEndings(const char* data, std::size_t size) {
        const char* const end = data + size;
        if (crPending_ && data[0] != '\n') EndLine("", 0);  // the CR is written already
        const bool crAtEnd = end[-1] == '\r';
        const char* lineStart = data;
        char* out = piece_.Cursor();
        char* fullMark = piece_.FullMark();
        std::int64_t linesLeft = linesLeft_;
        for (const char* chunk = data; chunk < end; chunk += 64) {
            const auto [lf, cr] = Scan64(chunk);
            // Past the block's end the bytes are zero, so the last CR sees no LF after it.
            const std::uint64_t lfNext = lf >> 1 | std::uint64_t{chunk[64] == '\n'} << 63;
            std::uint64_t ends = lf | (cr & ~lfNext);
            if (crAtEnd && end - chunk <= 64) ends &= ~(std::uint64_t{1} << (end - 1 - chunk));
            for (; ends != 0; ends &= ends - 1) {
                const char* lineBreak = chunk + std::countr_zero(ends);
                const auto length = static_cast<std::size_t>(lineBreak + 1 - lineStart);
                if (linesLeft > 1 && length <= kShortCopy && out < fullMark) {
                    std::memcpy(out, lineStart, kShortCopy);
                    out += length;
                    --linesLeft;
                } else {
                    piece_.SetCursor(out);
                    linesLeft_ = linesLeft;
                    EndLine(lineStart, length);
                    out = piece_.Cursor();
                    fullMark = piece_.FullMark();
                    linesLeft = linesLeft_;
                }
                lineStart = lineBreak + 1;
            }
        }
        piece_.SetCursor(out);
        linesLeft_ = linesLeft;
        crPending_ = crAtEnd;
        inLine_ = lineStart != end;
        if (inLine_) AppendToLine(lineStart, static_cast<std::size_t>(end - lineStart));
    }

    // The lines in one piece. The batch rule counts the lines taken up to
    // linesPerFile and closes the piece when the count gets there: after
    // linesPerFile lines for 1 and up; after one line for 0 (the count stays
    // 0, which equals it at once); never below 0, so all lines go into one.
    static std::int64_t LinesPerPiece(std::int32_t linesPerFile) {
        if (linesPerFile > 0) return linesPerFile;
        if (linesPerFile == 0) return 1;
        return INT64_MAX;
    }

    // The start of a line that goes on in the next block. No piece is open
    // while the first line is read, so that line never takes the short way.
    void AppendToLine(const char* data, std::size_t length) {
        if (readingFirstLine_) {
            firstLine_.append(data, length);
            return;
        }
        if (linesLeft_ == 0) OpenPiece();
        piece_.Append(data, length);
    }

    // Every line but the short ones in the middle of a piece; data holds
    // its break when the endings are kept.
    void EndLine(const char* data, std::size_t length) {
        if (readingFirstLine_) {
            firstLine_.append(data, length);
            if (!keepEndings_) firstLine_.append("\r\n", 2);
            readingFirstLine_ = false;
            return;
        }
        if (linesLeft_ == 0) OpenPiece();
        piece_.Append(data, length);
        if (!keepEndings_) piece_.Append("\r\n", 2);
        if (--linesLeft_ == 0) {
            piece_.Finish();
            ++number_;
        }
    }

    void OpenPiece() {
        piece_.Open(piecePrefix_ + std::to_string(number_) + pieceSuffix_);
        linesLeft_ = linesPerPiece_;
        if (repeatFirstLine_) piece_.Append(firstLine_.data(), firstLine_.size());
    }

    const std::int64_t linesPerPiece_;
    const std::string piecePrefix_;
    const std::string pieceSuffix_;
    PieceWriter& piece_;
    bool readingFirstLine_;  // the first line, to repeat, is not complete yet
    const bool repeatFirstLine_;
    const bool keepEndings_;
    std::string firstLine_;  // with its break
    std::int64_t number_ = 1;
    std::int64_t linesLeft_ = 0;  // till the open piece is complete; 0: none open
    bool inLine_ = false;         // the last block ended inside a line
    bool crBefore_ = false;       // the last block ended in a CR
    bool crPending_ = false;      // the same, its line kept open: is an LF next?
};

// What the text comes from: a file, read for the size it had when opened
// (the pieces are one reading of it, and appends made meanwhile neither get
// in nor keep the split going; one that ends sooner was cut short under
// us), or a stream, read to its end.
class TextSource {
  public:
    explicit TextSource(std::string_view path)
        : file_(std::in_place, path), size_(file_->SizeAtOpen()) {}
    explicit TextSource(InputStream& stream) : stream_(&stream) {}

    // The bytes to read; -1 for a stream, whose size shows only at its end.
    std::int64_t Size() const { return size_; }
    FilePermissions Permissions() const {
        return file_ ? file_->Permissions() : kDefaultPermissions;
    }
    // Up to size bytes; 0 at the end.
    std::size_t ReadSome(char* buffer, std::size_t size) {
        if (!file_) return stream_->ReadSome(buffer, size);
        if (consumed_ == size_) return 0;
        const std::size_t got =
            file_->ReadSome(buffer, static_cast<std::size_t>(std::min<std::int64_t>(
                                        size_ - consumed_, static_cast<std::int64_t>(size))));
        if (got == 0) throw StreamReadError(file_->Path(), kShrankReason);
        consumed_ += static_cast<std::int64_t>(got);
        return got;
    }

  private:
    std::optional<InputFile> file_;
    InputStream* stream_ = nullptr;
    std::int64_t size_ = -1;
    std::int64_t consumed_ = 0;
};

// The pieces of the text the input gives, named after name.
void CutIntoPieces(TextSource& input, std::string_view name, std::string_view outputDir,
                   std::int32_t linesPerFile, bool repeatFirstLine, ProgressSink& progress,
                   bool writeManifest, LineEndings lineEndings) {
    ProgressTracker tracker(progress);
    tracker.Set(0);
    const std::string stem = UniquePieceStem(name, outputDir);
    const std::int64_t size = input.Size();
    ByteCounter counter(progress, size);
    // No whole input's line: the pieces, with their CR LFs, are not its bytes.
    std::optional<ManifestWriter> manifest;
    if (writeManifest) {
        manifest.emplace(outputDir, stem, input.Permissions(), std::string(),
                         ManifestWriter::FromMemory{kWriteBlockSize});
    }
    PieceWriter piece(progress, input.Permissions(), manifest ? &*manifest : nullptr);
    LineCutter cutter(linesPerFile, repeatFirstLine, lineEndings, WithTrailingDelimiter(outputDir),
                      "-" + stem + ExtensionOf(name), piece);
    const auto block = std::make_unique<char[]>(kTextBlockSize + kShortCopy);
    std::int64_t consumed = 0;
    for (;;) {
        counter.CheckStop();
        const std::size_t got = input.ReadSome(block.get(), kTextBlockSize);
        if (got == 0) break;
        std::memset(block.get() + got, 0, 64);
        cutter.Cut(block.get(), got);
        consumed += static_cast<std::int64_t>(got);
        counter.Advance(static_cast<std::int64_t>(got));
        // 100 only once the last piece is written.
        if (consumed < size) tracker.Set(std::min(PercentOf(consumed, size), 99));
    }
    // Ctrl+C stops a stream's writer too, whose end would pass for the stream's.
    counter.CheckStop();
    cutter.End();
    piece.HandOverLast();
    tracker.Set(100);
    if (manifest) manifest->Finish(progress);
}

}  // namespace

bool RequestSplitByLines(const SplitByLinesRequest& request, ProgressSink& progress,
                         Notifier& notifier) {
    return RequestSplitByLines(
        request, progress, notifier,
        [&notifier](const SplitRefused& refused) { notifier.ShowMessage(refused.notice); });
}

bool RequestSplitByLines(const SplitByLinesRequest& request, ProgressSink& progress,
                         Notifier& notifier, const RefusalHandler& refused) {
    std::optional<SplitRefused> refusal;
    if (request.stream == nullptr) {
        refusal = CheckInputFile(request.inputPath, "File does not exists " + request.inputPath);
    }
    if (!refusal) refusal = CheckOutputFolder(request.outputDir);
    if (refusal) {
        refused(*refusal);
        return false;
    }
    progress.Show();
    if (request.stream != nullptr) {
        SplitStreamByLines(*request.stream, FileNamePart(request.inputPath), request.outputDir,
                           request.linesPerFile, request.repeatFirstLine, progress,
                           request.writeManifest, request.lineEndings);
    } else {
        SplitByLines(request.inputPath, request.outputDir, request.linesPerFile,
                     request.repeatFirstLine, progress, request.writeManifest, request.lineEndings);
    }
    notifier.ShowMessage("Done.");
    progress.ResetAndHide();
    return true;
}

void SplitByLines(std::string_view inputPath, std::string_view outputDir, std::int32_t linesPerFile,
                  bool repeatFirstLine, ProgressSink& progress, bool writeManifest,
                  LineEndings lineEndings) {
    TextSource input(inputPath);
    CutIntoPieces(input, FileNamePart(inputPath), outputDir, linesPerFile, repeatFirstLine,
                  progress, writeManifest, lineEndings);
}

void SplitStreamByLines(InputStream& stream, std::string_view name, std::string_view outputDir,
                        std::int32_t linesPerFile, bool repeatFirstLine, ProgressSink& progress,
                        bool writeManifest, LineEndings lineEndings) {
    TextSource input(stream);
    CutIntoPieces(input, name, outputDir, linesPerFile, repeatFirstLine, progress, writeManifest,
                  lineEndings);
}

}  // namespace tavrin
