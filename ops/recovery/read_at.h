// Reading an open file at a position of the caller's choice, without moving
// anything shared, so that blocks can be read in any order and from more
// than one thread. One file per system behind this header. Internal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_streams.h"

namespace tavrin {

// Reads up to size bytes from the offset; fewer only at the end of the
// file. Throws StreamReadError.
std::size_t ReadAt(const InputFile& file, std::int64_t offset, void* buffer, std::size_t size);

}  // namespace tavrin
