// Cutting a file, byte for byte, into numbered pieces of one size or into a
// number of pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ops/base/notice.h"
#include "ops/base/progress.h"
#include "ops/pieces/piece_sizes.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/split/input_stream.h"
#include "ops/split/split_refusal.h"

namespace tavrin {

// What the size text counts: bytes, or 1024, 1024^2 or 1024^3 of them a
// unit, or the number of pieces to write.
enum class SizeUnit { Bytes, Kilobytes, Megabytes, Gigabytes, Pieces };

// The bytes one of the unit stands for; 1 for bytes and for pieces.
std::int64_t BytesPerUnit(SizeUnit unit);

// What the Split Binary File tab hands over.
struct SplitBySizeRequest {
    std::string inputPath;
    std::string outputDir;
    std::string sizeText;
    SizeUnit unit = SizeUnit::Kilobytes;
    bool writeManifest = true;  // the pieces' "<stem>.sha256" beside them
    // Recovery data beside the pieces, of a percentage of the input (1 to
    // 100) or for a number of lost pieces (1 to the pieces less one); none
    // when not set.
    std::optional<RecoveryAmount> recovery = std::nullopt;
    // The pieces named "NAME.001", "NAME.002", ... after the input's file
    // name, and the manifest and recovery files for NAME, so that other
    // tools join the set (set_file_name.h); refused before anything is
    // written when a file bears one of those names.
    bool numbered = false;
    // With numbered: "NAME.crc" too, the whole input's CRC-32 as file
    // managers write it.
    bool writeCrc = false;
    // When set, the input is read from it (standard input) to its end, and
    // inputPath is only the name its pieces are named after; a size in
    // bytes only, never a number of pieces.
    InputStream* stream = nullptr;
};

// Checks the request in order, ending at the first failure with a notice
// (returns false), then splits and says "Done" (returns true), with what
// the recovery data can rebuild as a remark (and, when its files could not
// be kept to a piece's size, what they are). Recovery data that cannot be
// laid out over the pieces, or asked for as many lost pieces as there are
// pieces or more, is refused with a notice, before anything is written.
// File errors, a size beyond a signed 64-bit number of bytes
// (ConversionError) and a stop leave as exceptions.
// A stream has no size to check against: an empty one is refused once it
// is found empty, nothing written, and its recovery data is laid out over
// the pieces once they are written (OperationError when none fits).
bool RequestSplitBySize(const SplitBySizeRequest& request, ProgressSink& progress,
                        Notifier& notifier);
// The same, with a refusal handed to refused instead of shown.
bool RequestSplitBySize(const SplitBySizeRequest& request, ProgressSink& progress,
                        Notifier& notifier, const RefusalHandler& refused);

// What a split writes beside its pieces, and how it names them; as the
// request's fields of the same names.
struct SplitOutputs {
    bool writeManifest = true;
    std::optional<RecoveryAmount> recovery = std::nullopt;
    bool numbered = false;
    bool writeCrc = false;
};

// Writes pieces "1-<stem>", "2-<stem>", ... of pieceSize bytes each into
// outputDir; the last holds the rest and is empty when the size divides the
// input evenly. pieceSize must be at least 1. The pieces hold the bytes
// the input had when opened and get its permissions. Tells the sink of
// every piece written. File errors and a stop leave as exceptions. With
// writeManifest, their manifest follows them (ManifestWriter), its last
// line the whole input's; without, the pieces are all the work, copied (or
// cloned) by the kernel and never read for it.
// With recovery, the recovery files "<stem>.par2" and
// "<stem>.vol<first>+<count>.par2" follow the pieces, before the manifest,
// none larger than a piece where the pieces allow (else the index and one
// volume); their layout is chosen before the first piece is written
// (OperationError when none fits) and returned. The pieces report the
// input's bytes; the recovery files are a stage of their own
// (kRecoveryStage), with their own positions and bytes.
std::optional<RecoveryLayout> SplitBySize(std::string_view inputPath, std::int64_t pieceSize,
                                          std::string_view outputDir, ProgressSink& progress,
                                          bool writeManifest = true,
                                          const std::optional<RecoveryAmount>& recovery = std::nullopt);

// Writes count pieces (at least 1), named as above, whose sizes differ by
// at most one byte, the first ones the longer (PieceSizes::InNumber);
// otherwise as SplitBySize.
std::optional<RecoveryLayout> SplitIntoPieces(std::string_view inputPath, std::int64_t count,
                                              std::string_view outputDir, ProgressSink& progress,
                                              bool writeManifest = true,
                                              const std::optional<RecoveryAmount>& recovery = std::nullopt);

// The same, writing what outputs asks for, the pieces named as it says:
// numbered ones never replace a file either, the stem then being the
// input's file name.
std::optional<RecoveryLayout> SplitBySize(std::string_view inputPath, std::int64_t pieceSize,
                                          std::string_view outputDir, ProgressSink& progress,
                                          const SplitOutputs& outputs);
std::optional<RecoveryLayout> SplitIntoPieces(std::string_view inputPath, std::int64_t count,
                                              std::string_view outputDir, ProgressSink& progress,
                                              const SplitOutputs& outputs);
// The stages the recovery files of a split, and its CRC-32 file's pass
// over the pieces, are reported as.
inline constexpr const char* kRecoveryStage = "recovery data";
inline constexpr const char* kCrcStage = "CRC-32";

// The most lost pieces recovery data may be asked to rebuild for pieces of
// these sizes: the non-empty ones less one (0 for a single piece).
std::int64_t MostLostPieces(const PieceSizes& sizes);
// The most lost pieces any split's recovery data may be asked to rebuild:
// recovery data holds at most 32,768 pieces.
inline constexpr std::int64_t kMostLostPiecesOfAnySplit = 32767;

// What the final notice says of recovery data of this layout: "The
// recovery data can rebuild 1 lost piece." or how much less it can.
std::string RecoveryRemark(const RecoveryLayout& layout);

}  // namespace tavrin
