// Bytes written one after another to somewhere that is not a file the
// operation makes: the program's standard output. A join streams to one.
#pragma once

#include <cstddef>
#include <optional>

#include "ops/files/file_streams.h"

namespace tavrin {

class OutputStream {
  public:
    virtual ~OutputStream() = default;
    // Writes all of it or throws StreamWriteError (also for a closed pipe).
    virtual void Write(const char* data, std::size_t size) = 0;
    // The file the bytes land in, when they land in one (standard output
    // redirected to a file), so that it is never also read from.
    virtual std::optional<FileIdentity> Identity() const = 0;
};

}  // namespace tavrin
