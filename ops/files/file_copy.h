// Copying between an input and an output: CopyBytes and CopyToEnd (declared
// in file_streams.h) on top of the one thing each system's file-access unit
// provides, SystemCopy, and the buffer copy every system can fall back on.
#pragma once

#include <cstdint>

#include "ops/base/progress.h"
#include "ops/files/file_streams.h"

namespace tavrin {

// Copies count bytes (all that is left when count < 0) from the input's
// position to the output's; returns the bytes copied, fewer at the input's
// end. Read and write errors throw; the counter hears of every chunk and may
// stop the copy before the next one.
std::int64_t BufferCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter);

// The system's fastest way to do the same (in the kernel where it can),
// with the same contract. Defined by each file_streams_<system>.cpp.
std::int64_t SystemCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter);

}  // namespace tavrin
