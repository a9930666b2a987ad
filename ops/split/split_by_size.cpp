#include "ops/split/split_by_size.h"

#include <functional>
#include <optional>

#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/text/integer_text.h"
#include "ops/pieces/piece_sizes.h"
#include "ops/pieces/piece_stem.h"
#include "ops/recovery/recovery_create.h"

namespace tavrin {
namespace {

// A count of pieces is no multiple of bytes.
std::int64_t BytesPerUnit(SizeUnit unit) {
    switch (unit) {
        case SizeUnit::Kilobytes:
            return std::int64_t{1} << 10;
        case SizeUnit::Megabytes:
            return std::int64_t{1} << 20;
        case SizeUnit::Gigabytes:
            return std::int64_t{1} << 30;
        case SizeUnit::Bytes:
        case SizeUnit::Pieces:
            break;
    }
    return 1;
}

// The pieces of either kind of split.
PieceSizes SizesOf(std::int64_t fileSize, std::int64_t pieceSizeOrCount, bool inPieces) {
    return inPieces ? PieceSizes::InNumber(fileSize, pieceSizeOrCount)
                    : PieceSizes::OfSize(fileSize, pieceSizeOrCount);
}

// Throws OperationError, naming the reason, when no layout fits.
RecoveryLayout RecoveryLayoutFor(const PieceSizes& sizes, int percent,
                                 std::int64_t longestName = kLongestNameUnknown) {
    return ChooseRecoveryLayout(
        sizes.Count(), [&sizes](std::int64_t k) { return sizes.SizeOf(k); },
        RecoveryAmount::Percent(percent), longestName);
}

}  // namespace

std::string RecoveryRemark(const RecoveryLayout& layout) {
    const std::uint32_t pieces = layout.piecesRebuildable;
    if (pieces > 0) {
        return "The recovery data can rebuild " + std::to_string(pieces) +
               (pieces == 1 ? " lost piece." : " lost pieces.");
    }
    return "The recovery data can rebuild no whole lost piece, only damage of up to " +
           std::to_string(layout.recoveryBlocks) + " blocks of " +
           std::to_string(layout.blockSize) + " bytes.";
}

bool RequestSplitBySize(const SplitBySizeRequest& request, ProgressSink& progress,
                        Notifier& notifier) {
    if (!FileExists(request.inputPath)) {
        notifier.ShowMessage("Enter input filename.");
        return false;
    }
    if (!DirectoryExists(request.outputDir)) {
        notifier.ShowMessage("Directory does not exists " + request.outputDir);
        return false;
    }
    if (request.sizeText.empty()) {
        notifier.ShowMessage("Enter split size.");
        return false;
    }
    if (!IsAllDigits(request.sizeText)) {
        notifier.ShowMessage("Enter numeric value for split size.");
        return false;
    }
    const bool inPieces = request.unit == SizeUnit::Pieces;
    // A piece size, or the number of pieces.
    const std::int64_t pieceSize =
        std::int64_t{StrToInt32(TrimBlanks(request.sizeText))} * BytesPerUnit(request.unit);
    if (pieceSize == 0) {
        notifier.ShowMessage("Split size should be greater than zero.");
        return false;
    }
    if (FileSizeOf(request.inputPath) < pieceSize) {
        notifier.ShowMessage(inPieces
                                 ? "Number of pieces should not be more than the Input File size."
                                 : "Split size should be less than Input File size.");
        return false;
    }

    // Recovery data that cannot be laid out is refused before anything is
    // written; the split itself lays it out again for the size it reads.
    if (request.recoveryPercent != 0) {
        try {
            RecoveryLayoutFor(SizesOf(FileSizeOf(request.inputPath), pieceSize, inPieces),
                              request.recoveryPercent);
        } catch (const OperationError& error) {
            notifier.ShowMessage(WithFullStop(error.what()));
            return false;
        }
    }

    progress.Show();
    const std::optional<RecoveryLayout> recovery =
        inPieces ? SplitIntoPieces(request.inputPath, pieceSize, request.outputDir, progress,
                                   request.writeManifest, request.recoveryPercent)
                 : SplitBySize(request.inputPath, pieceSize, request.outputDir, progress,
                               request.writeManifest, request.recoveryPercent);
    std::vector<std::string> remarks;
    if (recovery) remarks.push_back(RecoveryRemark(*recovery));
    notifier.ShowMessage(WithRemarks("Done", remarks));
    progress.ResetAndHide();
    return true;
}

namespace {

// Writes the pieces that sizesFor gives for the input's size when opened,
// then their recovery data, if asked for, and their manifest, if asked for.
std::optional<RecoveryLayout> WritePieces(
    std::string_view inputPath, std::string_view outputDir, ProgressSink& progress,
    bool writeManifest, int recoveryPercent,
    const std::function<PieceSizes(std::int64_t fileSize)>& sizesFor) {
    ProgressTracker tracker(progress);
    tracker.Set(0);
    const std::string stem = UniquePieceStem(FileNamePart(inputPath), outputDir);
    InputFile input(inputPath);
    const std::int64_t fileSize = input.SizeAtOpen();
    const PieceSizes sizes = sizesFor(fileSize);
    std::optional<RecoveryLayout> recovery;
    if (recoveryPercent != 0) {
        const auto longestName =
            static_cast<std::int64_t>(std::to_string(sizes.Count()).size() + 1 + stem.size());
        recovery = RecoveryLayoutFor(sizes, recoveryPercent, longestName);
    }
    // With recovery data, the pieces are the first half of the work.
    const std::int64_t total = recovery ? 2 * fileSize : fileSize;
    std::optional<ManifestWriter> manifest;
    if (writeManifest) {
        manifest.emplace(outputDir, stem, input.Permissions(), FileNamePart(inputPath));
    }
    ByteCounter counter(progress, total);
    const std::string prefix = WithTrailingDelimiter(outputDir);
    std::vector<RecoveryPiece> written;
    std::int64_t position = 0;
    for (std::int64_t k = 1; k <= sizes.Count(); ++k) {
        // Never replaces a file, even one that appeared since the stem was chosen.
        counter.CheckStop();
        const std::string name = std::to_string(k) + "-" + stem;
        const std::string piecePath = prefix + name;
        TemporaryOutput piece(piecePath, input.Permissions(), ExistingFile::Keep);
        const std::int64_t n = sizes.SizeOf(k);
        CopyBytes(input, piece.File(), n, &counter);
        piece.Commit();
        if (manifest) manifest->Add(piecePath, n);
        progress.FileWritten(piecePath);
        written.push_back({name, n});
        position += n;
        tracker.Set(PercentOf(position, total));
    }
    if (recovery) {
        RecoveryCreateOptions options = CreateOptionsFor(*recovery);
        options.permissions = input.Permissions();
        ProgressPart recoveryPart(progress, fileSize, fileSize, total);
        CreateRecoveryFiles(outputDir, written, stem, options, recoveryPart);
    }
    if (manifest) manifest->Finish(progress);
    return recovery;
}

}  // namespace

std::optional<RecoveryLayout> SplitBySize(std::string_view inputPath, std::int64_t pieceSize,
                                          std::string_view outputDir, ProgressSink& progress,
                                          bool writeManifest, int recoveryPercent) {
    return WritePieces(
        inputPath, outputDir, progress, writeManifest, recoveryPercent,
        [pieceSize](std::int64_t fileSize) { return PieceSizes::OfSize(fileSize, pieceSize); });
}

std::optional<RecoveryLayout> SplitIntoPieces(std::string_view inputPath, std::int64_t count,
                                              std::string_view outputDir, ProgressSink& progress,
                                              bool writeManifest, int recoveryPercent) {
    return WritePieces(
        inputPath, outputDir, progress, writeManifest, recoveryPercent,
        [count](std::int64_t fileSize) { return PieceSizes::InNumber(fileSize, count); });
}

}  // namespace tavrin
