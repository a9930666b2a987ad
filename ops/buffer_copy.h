// The copy every system can do: through a buffer of kCopyBufferSize bytes.
// The file-access units use it for whatever the system cannot copy itself.
#pragma once

#include <cstdint>

#include "file_streams.h"
#include "progress.h"

namespace tavrin {

// Copies count bytes (all that is left when count < 0) from the input's
// position to the output's; returns the bytes copied, fewer at the input's
// end. Read and write errors throw; the counter hears of every chunk and may
// stop the copy before the next one.
std::int64_t BufferCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter);

}  // namespace tavrin
