#include "ops/split/split_stream_by_size.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/piece_stem.h"
#include "ops/pieces/set_file_name.h"
#include "ops/recovery/recovery_create.h"
#include "ops/split/crc_file.h"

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
        if (begin_ < end_) return true;
        if (ended_) return false;
        counter_.CheckStop();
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
        while (copied < count && More()) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(end_ - begin_)));
            file.Write(buffer_.get() + begin_, n);
            begin_ += n;
            copied += static_cast<std::int64_t>(n);
            counter_.Advance(static_cast<std::int64_t>(n));
        }
        return copied;
    }

  private:
    InputStream& stream_;
    ByteCounter& counter_;
    const std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// The recovery files over the pieces written, laid out for their sizes;
// the part of the work (of total) that follows the pieces.
RecoveryLayout WriteRecoveryFiles(std::string_view outputDir, std::string_view stem,
                                  const std::vector<RecoveryPiece>& pieces, int percent,
                                  std::int64_t bytes, std::int64_t total, ProgressSink& progress) {
    std::vector<std::int64_t> sizes;
    for (const RecoveryPiece& piece : pieces) sizes.push_back(piece.size);
    const RecoveryLayout layout = ChooseRecoveryLayout(sizes, percent);
    RecoveryCreateOptions options;
    options.blockSize = layout.blockSize;
    options.recoveryBlocks = layout.recoveryBlocks;
    // The recovery files go wherever the pieces go.
    options.maxFileSize = std::max(sizes.front(), sizes.back());
    ProgressPart recoveryPart(progress, bytes, bytes, total);
    CreateRecoveryFiles(outputDir, pieces, stem, options, recoveryPart);
    return layout;
}

}  // namespace

StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              bool writeManifest, int recoveryPercent) {
    return SplitStreamBySize(input, name, pieceSize, outputDir, progress,
                             SplitOutputs{writeManifest, recoveryPercent});
}

StreamSplit SplitStreamBySize(InputStream& input, std::string_view name, std::int64_t pieceSize,
                              std::string_view outputDir, ProgressSink& progress,
                              const SplitOutputs& outputs) {
    const bool writeManifest = outputs.writeManifest;
    const int recoveryPercent = outputs.recoveryPercent;
    ProgressTracker tracker(progress);
    tracker.Set(0);
    ByteCounter counter(progress, -1);
    StreamReader reader(input, counter);
    StreamSplit split;
    if (!reader.More()) return split;

    const std::string stem =
        outputs.numbered ? std::string(name) : UniquePieceStem(name, outputDir);
    std::optional<ManifestWriter> manifest;
    if (writeManifest) manifest.emplace(outputDir, stem, kDefaultPermissions, std::string(name));
    const std::string prefix = WithTrailingDelimiter(outputDir);
    std::vector<RecoveryPiece> written;
    std::vector<std::string> paths;
    for (std::int64_t k = 1;; ++k) {
        // Never replaces a file, even one that appeared since the stem was chosen.
        const std::string pieceName = outputs.numbered ? NumberedPieceName(stem, k, k)
                                                       : std::to_string(k) + "-" + stem;
        const std::string piecePath = prefix + pieceName;
        TemporaryOutput piece(piecePath, kDefaultPermissions, ExistingFile::Keep);
        const std::int64_t n = reader.CopyTo(piece.File(), pieceSize);
        piece.Commit();
        if (manifest) manifest->Add(piecePath, n);
        progress.FileWritten(piecePath);
        written.push_back({pieceName, n});
        paths.push_back(piecePath);
        split.bytes += n;
        if (n < pieceSize) break;
    }
    // After the pieces, the recovery data and the CRC-32's pass over them
    // are as much work each.
    const std::int64_t parts = 1 + (recoveryPercent != 0 ? 1 : 0) + (outputs.writeCrc ? 1 : 0);
    const std::int64_t total = parts * split.bytes;
    if (recoveryPercent != 0) {
        tracker.Set(PercentOf(split.bytes, total));
        split.recovery = WriteRecoveryFiles(outputDir, stem, written, recoveryPercent, split.bytes,
                                            total, progress);
    }
    if (outputs.writeCrc) {
        tracker.Set(PercentOf(total - split.bytes, total));
        ProgressPart crcPart(progress, total - split.bytes, split.bytes, total);
        WriteCrcFile(outputDir, stem, paths, split.bytes, kDefaultPermissions, crcPart);
    }
    tracker.Set(100);
    if (manifest) manifest->Finish(progress);
    return split;
}

}  // namespace tavrin
