// The CRC-32 file a numbered split writes beside its pieces, in the form
// file managers write and read ("NAME.crc": "filename=", "size=" and
// "crc32=" of the whole file), so that they check the joined file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/files/file_streams.h"

namespace tavrin {

// The file's text: "filename=<name>", "size=<bytes>" and "crc32=<8
// uppercase hex digits>", each line ending in CR LF.
std::string CrcFileText(std::string_view name, std::int64_t size, std::uint32_t crc);

// Reads the pieces back one after another for the CRC-32 of the whole they
// make (the kernel copied them, unseen), and writes CrcFileName(name) into
// outputDir, never replacing a file; returns its path and tells the sink of
// it. The sink hears the bytes read, of bytes (the pieces' sizes added up).
// File errors and a stop leave as exceptions, with no file left behind.
std::string WriteCrcFile(std::string_view outputDir, std::string_view name,
                         const std::vector<std::string>& piecePaths, std::int64_t bytes,
                         FilePermissions permissions, ProgressSink& progress);

}  // namespace tavrin
