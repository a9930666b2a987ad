/*
 * Checks a split-by-size request and then cuts a file either into pieces of a fixed byte size or
 * into a given number of pieces. RequestSplitBySize checks each field in turn and stops with a
 * notice at the first failure. It then turns the typed number into bytes with the unit and hands
 * off to SplitBySize or SplitIntoPieces. Both of those share WritePieces and differ only in how
 * PieceSizes are computed from the input's size when it was opened.
 */
#include "ops/split_by_size.h"

#include <functional>
#include <optional>

#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/integer_text.h"
#include "ops/pieces/piece_sizes.h"
#include "ops/pieces/piece_stem.h"

namespace tavrin {
namespace {

// A count of pieces is no multiple of bytes.
std::int64_t BytesPerUnit(SizeUnit unit) {
    // Pieces falls through with Bytes to 1, so a count of pieces passes unchanged. 3 Megabytes
    // becomes 3 × 1048576 = 3145728 bytes.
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

}  // namespace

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
    // Only all-digit text gets here, so "0" or "000" is the only way to reach zero.
    if (pieceSize == 0) {
        notifier.ShowMessage("Split size should be greater than zero.");
        return false;
    }
    // With Pieces, the count is compared with the byte count: a 5-byte file refuses 6 pieces. A
    // size equal to the file's passes this check.
    if (FileSizeOf(request.inputPath) < pieceSize) {
        notifier.ShowMessage(inPieces
                                 ? "Number of pieces should not be more than the Input File size."
                                 : "Split size should be less than Input File size.");
        return false;
    }

    // Progress is shown only once every check has passed.
    progress.Show();
    if (inPieces) {
        SplitIntoPieces(request.inputPath, pieceSize, request.outputDir, progress,
                        request.writeManifest);
    } else {
        SplitBySize(request.inputPath, pieceSize, request.outputDir, progress,
                    request.writeManifest);
    }
    // An exception from the split skips both the notice and the reset of progress.
    notifier.ShowMessage("Done");
    progress.ResetAndHide();
    return true;
}

namespace {

// Writes the pieces that sizesFor gives for the input's size when opened.
void WritePieces(std::string_view inputPath, std::string_view outputDir, ProgressSink& progress,
                 bool writeManifest,
                 const std::function<PieceSizes(std::int64_t fileSize)>& sizesFor) {
    ProgressTracker tracker(progress);
    tracker.Set(0);
    // The stem is chosen against the output folder before the input is opened.
    const std::string stem = UniquePieceStem(FileNamePart(inputPath), outputDir);
    InputFile input(inputPath);
    std::optional<ManifestWriter> manifest;
    if (writeManifest)
        manifest.emplace(outputDir, stem, input.Permissions(), FileNamePart(inputPath));
    // Sizes come from the size at open, so bytes appended later are not copied.
    const std::int64_t fileSize = input.SizeAtOpen();
    ByteCounter counter(progress, fileSize);
    // sizesFor is called once, and every piece's length is fixed before the first is written.
    const PieceSizes sizes = sizesFor(fileSize);
    const std::string prefix = WithTrailingDelimiter(outputDir);
    std::int64_t position = 0;
    for (std::int64_t k = 1; k <= sizes.Count(); ++k) {
        // Never replaces a file, even one that appeared since the stem was chosen.
        counter.CheckStop();
        // Pieces are named "<k>-<stem>", counting from 1.
        const std::string piecePath = prefix + std::to_string(k) + "-" + stem;
        TemporaryOutput piece(piecePath, input.Permissions(), ExistingFile::Keep);
        const std::int64_t n = sizes.SizeOf(k);
        CopyBytes(input, piece.File(), n, &counter);
        piece.Commit();
        if (manifest) manifest->Add(piecePath, n);
        progress.FileWritten(piecePath);
        position += n;
        // The percentage follows the bytes copied so far. The last piece brings position to
        // fileSize, which is 100.
        tracker.Set(PercentOf(position, fileSize));
    }
    // The manifest is finished only after every piece has been written, so a throw partway through
    // leaves it unfinished.
    if (manifest) manifest->Finish(progress);
}

}  // namespace

void SplitBySize(std::string_view inputPath, std::int64_t pieceSize, std::string_view outputDir,
                 ProgressSink& progress, bool writeManifest) {
    WritePieces(inputPath, outputDir, progress, writeManifest, [pieceSize](std::int64_t fileSize) {
        return PieceSizes::OfSize(fileSize, pieceSize);
    });
}

void SplitIntoPieces(std::string_view inputPath, std::int64_t count, std::string_view outputDir,
                     ProgressSink& progress, bool writeManifest) {
    WritePieces(inputPath, outputDir, progress, writeManifest,
                [count](std::int64_t fileSize) { return PieceSizes::InNumber(fileSize, count); });
}

}  // namespace tavrin
