// Bytes that come one after another, with no size known before the last
// one: a pipe, standard input. A split reads one to its end as it would a
// file.
#pragma once

#include <cstddef>

namespace tavrin {

class InputStream {
  public:
    virtual ~InputStream() = default;
    // Reads up to size bytes (at least 1) into buffer, waiting for the first
    // of them; returns how many, 0 only at the end. Read errors throw
    // OperationError, naming the stream.
    virtual std::size_t ReadSome(char* buffer, std::size_t size) = 0;
};

}  // namespace tavrin
