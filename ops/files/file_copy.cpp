/*
 * Copies run through SystemCopy: CopyBytes demands exactly count bytes and reads a shorter copy as
 * an input that shrank, CopyToEnd passes -1 to copy up to the end, and BufferCopy is the chunked
 * loop through one heap buffer.
 */
#include "ops/files/file_copy.h"

#include <memory>

#include "ops/files/file_errors.h"

namespace tavrin {

std::int64_t BufferCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter) {
    const auto buffer = std::make_unique<char[]>(kCopyBufferSize);
    std::int64_t copied = 0;
    while (count < 0 || copied < count) {
        std::size_t want = kCopyBufferSize;
        // Caps the last chunk: of 100000 bytes with 61440 copied, only 38560 are asked for.
        if (count >= 0 && count - copied < static_cast<std::int64_t>(want)) {
            want = static_cast<std::size_t>(count - copied);
        }
        // Checked before each read, so a stop falls between chunks.
        if (counter != nullptr) counter->CheckStop();
        const std::size_t got = input.ReadSome(buffer.get(), want);
        if (got == 0) break;
        output.Write(buffer.get(), got);
        copied += static_cast<std::int64_t>(got);
        if (counter != nullptr) counter->Advance(static_cast<std::int64_t>(got));
    }
    return copied;
}

void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, ByteCounter* counter) {
    if (count <= 0) return;
    if (SystemCopy(input, output, count, counter) != count) {
        throw StreamReadError(input.Path(), kShrankReason);
    }
}

std::int64_t CopyToEnd(InputFile& input, OutputFile& output, ByteCounter* counter) {
    return SystemCopy(input, output, -1, counter);
}

}  // namespace tavrin
