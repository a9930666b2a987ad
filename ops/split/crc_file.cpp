/*
 * Computes the CRC-32 and size of the whole file a split's pieces make, then writes them as a
 * small text file beside the pieces. WriteCrcFile reads every piece in the given order through one
 * 256 KiB buffer and feeds all of them into a single running CRC, so the order of piecePaths must
 * be the order of the joined file.
 */
#include "ops/split/crc_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "ops/checksums/crc32.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {

std::string CrcFileText(std::string_view name, std::int64_t size, std::uint32_t crc) {
    char hex[9];
    // The hex buffer holds eight digits plus the terminator; zero padding keeps the width fixed,
    // so 0xABC is written as "00000ABC".
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc));
    return "filename=" + std::string(name) + "\r\nsize=" + std::to_string(size) +
           "\r\ncrc32=" + hex + "\r\n";
}

std::string WriteCrcFile(std::string_view outputDir, std::string_view name,
                         const std::vector<std::string>& piecePaths, std::int64_t bytes,
                         FilePermissions permissions, ProgressSink& progress) {
    constexpr std::size_t kBufferSize = std::size_t{1} << 18;
    const auto buffer = std::make_unique<char[]>(kBufferSize);
    ProgressTracker tracker(progress);
    ByteCounter counter(progress, bytes);
    std::uint32_t crc = 0;
    std::int64_t size = 0;
    for (const std::string& path : piecePaths) {
        InputFile piece(path);
        for (;;) {
            counter.CheckStop();
            const std::size_t got = piece.ReadSome(buffer.get(), kBufferSize);
            if (got == 0) break;
            crc = Crc32Update(crc, buffer.get(), got);
            size += static_cast<std::int64_t>(got);
            counter.Advance(static_cast<std::int64_t>(got));
            // The size is clamped to bytes, so the percentage stays within 100 even if the pieces
            // hold more than bytes says.
            tracker.Set(PercentOf(std::min(size, bytes), bytes));
        }
    }
    const std::string path = WithTrailingDelimiter(outputDir) + CrcFileName(name);
    const std::string text = CrcFileText(name, size, crc);
    // With ExistingFile::Keep an existing file of this name is never replaced.
    TemporaryOutput file(path, permissions, ExistingFile::Keep);
    file.File().Write(text.data(), text.size());
    file.Commit();
    progress.FileWritten(path);
    return path;
}

}  // namespace tavrin
