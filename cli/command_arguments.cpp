/*
 * Turns the text of each command-line argument into what the split requests take, so that the
 * requests' own checks still apply. A size goes through ReadSize, with a message in place of bytes
 * when it reads as none. Pieces, lines, line endings and a recovery amount come back as optionals,
 * empty when the text does not read. The default output folder comes from the input's absolute
 * path.
 */
#include "cli/command_arguments.h"

#include "ops/files/path_rules.h"
#include "ops/text/integer_text.h"
#include "ops/text/named_sizes.h"
#include "ops/text/size_reading.h"

namespace tavrin {
namespace {

// "fat32, cd, dvd, ...", from the one table.
std::string NamedSizeList() {
    std::string list;
    for (const NamedSize& size : NamedSizes()) {
        if (!list.empty()) list += ", ";
        list += size.name;
    }
    return list;
}

}  // namespace

SizeArgument ReadSizeArgument(std::string_view text) {
    const SizeReading size = ReadSize(text);
    // Quoted once for both messages, so that a blank or spaced argument still shows where it
    // begins and ends.
    const std::string quoted = "\"" + std::string(text) + "\"";
    switch (size.problem) {
        case SizeReading::Problem::None:
            return {size.bytes, {}};
        case SizeReading::Problem::TooLarge:
            return {0, "-b: " + quoted + " is larger than any file can be (" +
                           std::to_string(kLargestFileSize) + " bytes)"};
        // Breaks out of the switch to the long message below, which lists every form a size may
        // take and the named sizes from their table.
        case SizeReading::Problem::NotASize:
            break;
    }
    return {0, "-b: " + quoted +
                   " is not a size\n"
                   "write bytes (4294967295), or digits with a unit (100K, 1.5G, 4GiB: powers "
                   "of 1024; 10MB, 1GB: powers of 1000), or a named size (" +
                   NamedSizeList() + ")"};
}

std::optional<std::int64_t> ReadPiecesArgument(std::string_view text) {
    // IsAllDigits refuses a sign, so "-3" and "+3" give nothing here, while "0" passes and is left
    // for the request to refuse.
    if (text.empty() || !IsAllDigits(text)) return std::nullopt;
    return ParseInt64(text);
}

std::optional<std::int32_t> ReadLinesArgument(std::string_view text) {
    return ParseInt32(text);
}

std::optional<LineEndings> ReadLineEndingsArgument(std::string_view text) {
    if (text == "crlf") return LineEndings::CrLf;
    if (text == "keep") return LineEndings::Keep;
    return std::nullopt;
}

std::optional<RecoveryAmount> ReadRecoveryArgument(std::string_view text) {
    // "10%" has its sign cut and gives Percent(10), and "3" gives LostPieces(3). "0", "0%", "150%"
    // and a bare "%" all give nothing.
    const bool percent = text.ends_with('%');
    if (percent) text.remove_suffix(1);
    if (text.empty() || !IsAllDigits(text)) return std::nullopt;
    const std::optional<std::int64_t> value = ParseInt64(text);
    if (!value || *value < 1) return std::nullopt;
    if (!percent) return RecoveryAmount::LostPieces(*value);
    if (*value > 100) return std::nullopt;
    return RecoveryAmount::Percent(static_cast<int>(*value));
}

std::string DefaultOutputDir(std::string_view inputPath) {
    const std::string folder = DirectoryPart(AbsolutePath(inputPath));
    if (folder.empty()) return {};  // no input at all: the request refuses it first
    return WithTrailingDelimiter(folder);
}

}  // namespace tavrin
