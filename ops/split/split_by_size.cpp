#include "ops/split/split_by_size.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "ops/checksums/manifest_writer.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/piece_sizes.h"
#include "ops/pieces/set_file_name.h"
#include "ops/pieces/piece_stem.h"
#include "ops/recovery/recovery_create.h"
#include "ops/split/crc_file.h"
#include "ops/split/split_checks.h"
#include "ops/split/split_stream_by_size.h"
#include "ops/text/integer_text.h"

namespace tavrin {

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

namespace {

// The pieces of either kind of split.
PieceSizes SizesOf(std::int64_t fileSize, std::int64_t pieceSizeOrCount, bool inPieces) {
    return inPieces ? PieceSizes::InNumber(fileSize, pieceSizeOrCount)
                    : PieceSizes::OfSize(fileSize, pieceSizeOrCount);
}

// Throws OperationError, naming the reason, when no layout fits.
RecoveryLayout RecoveryLayoutFor(const PieceSizes& sizes, const RecoveryAmount& amount,
                                 std::int64_t longestName = kLongestNameUnknown) {
    return ChooseRecoveryLayout(
        sizes.Count(), [&sizes](std::int64_t k) { return sizes.SizeOf(k); }, amount, longestName);
}

std::int64_t NonEmptyPieces(const PieceSizes& sizes) {
    // Only the last piece of a split can be empty.
    const std::int64_t count = sizes.Count();
    return count > 0 && sizes.SizeOf(count) == 0 ? count - 1 : count;
}

// The refusal of more lost pieces than the pieces allow, when it is one.
std::optional<SplitRefused> CheckLostPieces(const PieceSizes& sizes, const RecoveryAmount& amount) {
    if (amount.unit != RecoveryAmount::Unit::LostPieces) return std::nullopt;
    const std::int64_t most = MostLostPieces(sizes);
    if (amount.value >= 1 && amount.value <= most) return std::nullopt;
    const std::int64_t pieces = NonEmptyPieces(sizes);
    std::string notice = "A split into " + std::to_string(pieces);
    if (pieces == 1) {
        notice += " piece cannot have recovery data for lost pieces.";
    } else if (most == 1) {
        notice += " pieces can have recovery data for 1 lost piece.";
    } else {
        notice +=
            " pieces can have recovery data for 1 to " + std::to_string(most) + " lost pieces.";
    }
    SplitRefused refused(SplitRefusal::RecoveryAbovePieces, std::move(notice));
    refused.pieces = pieces;
    return refused;
}

}  // namespace

std::int64_t MostLostPieces(const PieceSizes& sizes) {
    return std::max<std::int64_t>(NonEmptyPieces(sizes) - 1, 0);
}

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

namespace {

constexpr const char* kSizeAboveInputNotice = "Split size should be less than Input File size.";

// The size text in its unit, in bytes (or the number of pieces); a
// ConversionError naming the trimmed text when that is beyond 64 bits.
std::int64_t PieceSizeOf(const std::string& sizeText, SizeUnit unit) {
    const std::string trimmed = TrimBlanks(sizeText);
    const std::int64_t value = StrToInt64(trimmed);
    const std::int64_t perUnit = BytesPerUnit(unit);
    if (value > INT64_MAX / perUnit) throw ConversionError(trimmed);
    return value * perUnit;
}

// The request's checks in order: the first that fails, or none, with the
// piece size (or number of pieces) the size text gives.
std::optional<SplitRefused> CheckRequest(const SplitBySizeRequest& request,
                                         std::int64_t& pieceSize) {
    if (request.stream == nullptr) {
        if (auto refused = CheckInputFile(request.inputPath, "Enter input filename.")) {
            return refused;
        }
    }
    if (auto refused = CheckOutputFolder(request.outputDir)) return refused;
    if (request.sizeText.empty()) {
        return SplitRefused{SplitRefusal::SizeMissing, "Enter split size."};
    }
    if (!IsAllDigits(request.sizeText)) {
        return SplitRefused{SplitRefusal::SizeNotDigits, "Enter numeric value for split size."};
    }
    pieceSize = PieceSizeOf(request.sizeText, request.unit);
    if (pieceSize == 0) {
        return SplitRefused{SplitRefusal::SizeZero, "Split size should be greater than zero."};
    }
    if (request.numbered) {
        if (auto refused =
                CheckNumberedNamesFree(request.outputDir, FileNamePart(request.inputPath))) {
            return refused;
        }
    }
    if (request.stream != nullptr) return std::nullopt;

    const bool inPieces = request.unit == SizeUnit::Pieces;
    const std::int64_t fileSize = FileSizeOf(request.inputPath);
    if (fileSize < pieceSize) {
        SplitRefusal kind =
            inPieces ? SplitRefusal::PiecesAboveInput : SplitRefusal::SizeAboveInput;
        if (fileSize == 0) kind = SplitRefusal::InputEmpty;
        return SplitRefused{kind, inPieces ? "Number of pieces should not be more than the "
                                             "Input File size."
                                           : kSizeAboveInputNotice};
    }
    // Recovery data that cannot be laid out is refused before anything is
    // written; the split itself lays it out again for the size it reads.
    if (request.recovery) {
        // Recovery data names the pieces for every tool that reads it: a
        // name with a control character in it is no name it may give.
        const std::string name = FileNamePart(request.inputPath);
        if (!IsBareFileName(SplitPieceName(name, 1, 1, request.numbered))) {
            return SplitRefused{SplitRefusal::RecoveryDoesNotFit,
                                "Recovery data cannot name pieces of \"" + PrintableName(name) +
                                    "\": the name holds a character it may not hold."};
        }
        const PieceSizes sizes = SizesOf(fileSize, pieceSize, inPieces);
        if (auto refused = CheckLostPieces(sizes, *request.recovery)) return refused;
        try {
            RecoveryLayoutFor(sizes, *request.recovery);
        } catch (const OperationError& error) {
            return SplitRefused{SplitRefusal::RecoveryDoesNotFit, WithFullStop(error.what())};
        }
    }
    return std::nullopt;
}

}  // namespace

bool RequestSplitBySize(const SplitBySizeRequest& request, ProgressSink& progress,
                        Notifier& notifier) {
    return RequestSplitBySize(
        request, progress, notifier,
        [&notifier](const SplitRefused& refused) { notifier.ShowMessage(refused.notice); });
}

bool RequestSplitBySize(const SplitBySizeRequest& request, ProgressSink& progress,
                        Notifier& notifier, const RefusalHandler& refused) {
    std::int64_t pieceSize = 0;  // or the number of pieces
    if (const std::optional<SplitRefused> refusal = CheckRequest(request, pieceSize)) {
        refused(*refusal);
        return false;
    }
    const bool inPieces = request.unit == SizeUnit::Pieces;
    // How many pieces a stream gives is known only at its end.
    if (request.stream != nullptr && inPieces) {
        throw OperationError("A stream cannot be split into a number of pieces");
    }
    progress.Show();
    const SplitOutputs outputs{request.writeManifest, request.recovery, request.numbered,
                               request.numbered && request.writeCrc};
    std::optional<RecoveryLayout> recovery;
    if (request.stream != nullptr) {
        const StreamSplit split = SplitStreamBySize(*request.stream, FileNamePart(request.inputPath),
                                                    pieceSize, request.outputDir, progress, outputs);
        if (split.bytes == 0) {
            progress.ResetAndHide();
            refused({SplitRefusal::InputEmpty, kSizeAboveInputNotice});
            return false;
        }
        recovery = split.recovery;
    } else {
        recovery = inPieces ? SplitIntoPieces(request.inputPath, pieceSize, request.outputDir,
                                              progress, outputs)
                            : SplitBySize(request.inputPath, pieceSize, request.outputDir,
                                          progress, outputs);
    }
    std::vector<std::string> remarks;
    if (recovery) {
        remarks.push_back(RecoveryRemark(*recovery));
        if (std::string files = RecoveryFilesRemark(*recovery); !files.empty()) {
            remarks.push_back(std::move(files));
        }
    }
    notifier.ShowMessage(WithRemarks("Done", remarks));
    progress.ResetAndHide();
    return true;
}

namespace {

// Writes the pieces that sizesFor gives for the input's size when opened,
// then their recovery data, their CRC-32 file and their manifest, as asked.
std::optional<RecoveryLayout> WritePieces(
    std::string_view inputPath, std::string_view outputDir, ProgressSink& progress,
    const SplitOutputs& outputs, const std::function<PieceSizes(std::int64_t fileSize)>& sizesFor) {
    ProgressTracker tracker(progress);
    tracker.Set(0);
    const std::string inputName = FileNamePart(inputPath);
    // Numbered pieces are named after the input alone; the request made
    // sure no file bears their names, and a piece never replaces one.
    const std::string stem =
        outputs.numbered ? inputName : UniquePieceStem(inputName, outputDir);
    InputFile input(inputPath);
    const std::int64_t fileSize = input.SizeAtOpen();
    const PieceSizes sizes = sizesFor(fileSize);
    const auto nameOf = [&](std::int64_t k) {
        return SplitPieceName(stem, k, sizes.Count(), outputs.numbered);
    };
    std::optional<RecoveryLayout> recovery;
    if (outputs.recovery) {
        // The input may have changed size since the request was checked.
        if (auto refused = CheckLostPieces(sizes, *outputs.recovery)) {
            throw OperationError(refused->notice);
        }
        const auto longestName = static_cast<std::int64_t>(nameOf(sizes.Count()).size());
        recovery = RecoveryLayoutFor(sizes, *outputs.recovery, longestName);
    }
    // The pieces report the input's bytes; the recovery data and the
    // CRC-32 file's pass are stages of their own.
    const std::int64_t total = fileSize;
    std::optional<ManifestWriter> manifest;
    if (outputs.writeManifest) {
        manifest.emplace(outputDir, stem, input.Permissions(), inputName);
    }
    ByteCounter counter(progress, total);
    const std::string prefix = WithTrailingDelimiter(outputDir);
    std::vector<RecoveryPiece> written;
    std::vector<std::string> paths;
    std::int64_t position = 0;
    for (std::int64_t k = 1; k <= sizes.Count(); ++k) {
        // Never replaces a file, even one that appeared since the stem was chosen.
        counter.CheckStop();
        const std::string name = nameOf(k);
        const std::string piecePath = prefix + name;
        TemporaryOutput piece(piecePath, input.Permissions(), ExistingFile::Keep);
        const std::int64_t n = sizes.SizeOf(k);
        CopyBytes(input, piece.File(), n, &counter);
        piece.Commit();
        if (manifest) manifest->Add(piecePath, n);
        progress.FileWritten(piecePath);
        written.push_back({name, n});
        paths.push_back(piecePath);
        position += n;
        tracker.Set(PercentOf(position, total));
    }
    if (recovery) {
        RecoveryCreateOptions options = CreateOptionsFor(*recovery);
        options.permissions = input.Permissions();
        progress.StageBegun(kRecoveryStage);
        CreateRecoveryFiles(outputDir, written, stem, options, progress);
    }
    if (outputs.writeCrc) {
        progress.StageBegun(kCrcStage);
        WriteCrcFile(outputDir, stem, paths, position, input.Permissions(), progress);
    }
    if (manifest) manifest->Finish(progress);
    return recovery;
}

}  // namespace

std::optional<RecoveryLayout> SplitBySize(std::string_view inputPath, std::int64_t pieceSize,
                                          std::string_view outputDir, ProgressSink& progress,
                                          bool writeManifest,
                                          const std::optional<RecoveryAmount>& recovery) {
    return SplitBySize(inputPath, pieceSize, outputDir, progress,
                       SplitOutputs{writeManifest, recovery});
}

std::optional<RecoveryLayout> SplitIntoPieces(std::string_view inputPath, std::int64_t count,
                                              std::string_view outputDir, ProgressSink& progress,
                                              bool writeManifest,
                                              const std::optional<RecoveryAmount>& recovery) {
    return SplitIntoPieces(inputPath, count, outputDir, progress,
                           SplitOutputs{writeManifest, recovery});
}

std::optional<RecoveryLayout> SplitBySize(std::string_view inputPath, std::int64_t pieceSize,
                                          std::string_view outputDir, ProgressSink& progress,
                                          const SplitOutputs& outputs) {
    return WritePieces(
        inputPath, outputDir, progress, outputs,
        [pieceSize](std::int64_t fileSize) { return PieceSizes::OfSize(fileSize, pieceSize); });
}

std::optional<RecoveryLayout> SplitIntoPieces(std::string_view inputPath, std::int64_t count,
                                              std::string_view outputDir, ProgressSink& progress,
                                              const SplitOutputs& outputs) {
    return WritePieces(
        inputPath, outputDir, progress, outputs,
        [count](std::int64_t fileSize) { return PieceSizes::InNumber(fileSize, count); });
}

}  // namespace tavrin
