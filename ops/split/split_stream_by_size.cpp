/*
 * Cuts a stream of unknown length into pieces of one size. StreamReader buffers the stream, and
 * each piece's bytes go through a temporary output that is committed before the next piece is
 * opened. The loop stops at the first piece shorter than pieceSize. Once every piece exists, the
 * recovery files are laid out over the real sizes, then the CRC file is written, and the manifest
 * is finished last, each in that order. Progress counts bytes against a total of -1, because the
 * stream's length is known only at its end.
 */
#include "ops/split/split_stream_by_size.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/piece_stem.h"
#include "ops/pieces/set_file_name.h"
#include "ops/recovery/recovery_create.h"
#include "ops/split/crc_file.h"
#include "ops/split/split_by_size.h"

namespace tavrin {
namespace {

// A pipe hands over at most 64 KiB a read; a few of them go out as one write.
constexpr std::size_t kStreamBufferSize = std::size_t{1} << 18;

// The stream as pieces are cut from it: what was read and not written yet
// waits in the buffer.
class StreamReader {
  public:
    StreamReader(InputStream& stream, ByteCounter& counter)
        : stream_(stream),
          counter_(counter),
          buffer_(std::make_unique<char[]>(kStreamBufferSize)) {}

    // Whether a byte is left, reading when none waits.
    bool More() {
        // Bytes already buffered are handed out before any new read, so the stream is read only
        // when the buffer is drained.
        if (begin_ < end_) return true;
        // After a read has returned 0 the stream is never read again.
        if (ended_) return false;
        // A stop is checked once before each read, not for each byte copied.
        counter_.CheckStop();
        // ReadSome may return fewer bytes than the buffer holds, so end_ marks how many of them
        // are valid.
        end_ = stream_.ReadSome(buffer_.get(), kStreamBufferSize);
        begin_ = 0;
        if (end_ == 0) {
            ended_ = true;
            // Ctrl+C stops the writer too, whose end would pass for the stream's.
            counter_.CheckStop();
        }
        return end_ > 0;
    }

    // Writes up to count bytes to the file; fewer only at the end.
    std::int64_t CopyTo(OutputFile& file, std::int64_t count) {
        std::int64_t copied = 0;
        // More refills the buffer, so one piece may span several reads. With count 100000 and
        // reads of 65536 bytes, the first pass copies 65536 and the second copies 34464.
        while (copied < count && More()) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(end_ - begin_)));
            file.Write(buffer_.get() + begin_, n);
            begin_ += n;
            copied += static_cast<std::int64_t>(n);
            // Progress advances by each chunk as it is written, not once per piece.
            counter_.Advance(static_cast<std::int64_t>(n));
        }
        // A result below count means the stream ended, and the caller takes that piece as the
        // last.
        return copied;
    }

  private:
    InputStream& stream_;
    ByteCounter& counter_;
    const std::unique_ptr<char[]> buffer_;
    // The bytes from begin_ up to end_ are the ones read but not written yet.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// The recovery files over the pieces written, laid out for their sizes,
// as a stage of their own.
RecoveryLayout WriteRecoveryFiles(std::string_view outputDir, std::string_view stem,
                                  const std::vector<RecoveryPiece>& pieces,
                                  const RecoveryAmount& amount, ProgressSink& progress) {
    // Sizes and name lengths are gathered only now, because a stream's piece sizes are known only
    // after it has been read.
    std::vector<std::int64_t> sizes;
    std::int64_t longestName = 0;
    for (const RecoveryPiece& piece : pieces) {
        sizes.push_back(piece.size);
        longestName = std::max(longestName, static_cast<std::int64_t>(piece.name.size()));
    }
    // Only a count of lost pieces is checked here, and only against pieces that hold data. With
    // sizes 10, 10 and 0, withData is 2, so at most 1 lost piece may be asked for.
    if (amount.unit == RecoveryAmount::Unit::LostPieces) {
        const std::int64_t withData =
            std::count_if(sizes.begin(), sizes.end(), [](std::int64_t size) { return size > 0; });
        if (amount.value > withData - 1) {
            throw OperationError(
                "The stream gave " + std::to_string(withData) +
                (withData == 1
                     ? " piece, which cannot have recovery data for lost pieces"
                     : " pieces, too few for recovery data for " + std::to_string(amount.value) +
                           " lost pieces: at most " + std::to_string(withData - 1)));
        }
    }
    // Throws when no layout fits. The pieces are already on disk and the manifest is never
    // finished.
    const RecoveryLayout layout = ChooseRecoveryLayout(sizes, amount, longestName);
    RecoveryCreateOptions options = CreateOptionsFor(layout);
    progress.StageBegun(kRecoveryStage);
    CreateRecoveryFiles(outputDir, pieces, stem, options, progress);
    return layout;
}

}  // namespace

StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              bool writeManifest, const std::optional<RecoveryAmount>& recovery) {
    // The remaining fields of SplitOutputs keep their defaults.
    return SplitStreamBySize(input, name, pieceSize, outputDir, progress,
                             SplitOutputs{writeManifest, recovery});
}

StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              const SplitOutputs& outputs) {
    const bool writeManifest = outputs.writeManifest;
    const std::optional<RecoveryAmount>& recovery = outputs.recovery;
    ProgressTracker tracker(progress);
    tracker.Set(0);
    // A total of -1 tells the sink that the length is unknown.
    ByteCounter counter(progress, -1);
    StreamReader reader(input, counter);
    StreamSplit split;
    // An empty stream returns here, before any stem is chosen or any file is created, so bytes
    // stays 0.
    if (!reader.More()) return split;

    // Numbered pieces take the name as given. Otherwise UniquePieceStem picks a stem from the name
    // and the output folder.
    const std::string stem =
        outputs.numbered ? std::string(name) : UniquePieceStem(name, outputDir);
    std::optional<ManifestWriter> manifest;
    if (writeManifest) manifest.emplace(outputDir, stem, kDefaultPermissions, std::string(name));
    const std::string prefix = WithTrailingDelimiter(outputDir);
    std::vector<RecoveryPiece> written;
    std::vector<std::string> paths;
    // No bound on k: the loop ends only when a piece comes out short.
    for (std::int64_t k = 1;; ++k) {
        // Never replaces a file, even one that appeared since the stem was chosen.
        const std::string pieceName = SplitPieceName(stem, k, k, outputs.numbered);
        const std::string piecePath = prefix + pieceName;
        TemporaryOutput piece(piecePath, kDefaultPermissions, ExistingFile::Keep);
        const std::int64_t n = reader.CopyTo(piece.File(), pieceSize);
        // The piece is committed whatever n is, so a size that divides the stream evenly leaves an
        // empty last piece.
        piece.Commit();
        if (manifest) manifest->Add(piecePath, n);
        progress.FileWritten(piecePath);
        // Names and sizes feed the recovery files, and the paths feed the CRC file.
        written.push_back({pieceName, n});
        paths.push_back(piecePath);
        split.bytes += n;
        // With pieceSize 100 and 250 bytes, the pieces hold 100, 100 and 50 bytes. With 200 bytes,
        // a third piece of 0 bytes ends the loop.
        if (n < pieceSize) break;
    }
    tracker.Set(100);
    if (recovery)
        split.recovery = WriteRecoveryFiles(outputDir, stem, written, *recovery, progress);
    if (outputs.writeCrc) {
        progress.StageBegun(kCrcStage);
        WriteCrcFile(outputDir, stem, paths, split.bytes, kDefaultPermissions, progress);
    }
    // The manifest is finished after recovery and CRC, so a throw from either of them leaves it
    // unfinished.
    if (manifest) manifest->Finish(progress);
    return split;
}

}  // namespace tavrin
