// The program's standard input as a split reads it: "-" as INPUT. Each
// system's way is in standard_input_<system>.cpp.
#pragma once

#include <cstddef>

#include "ops/split/input_stream.h"

namespace tavrin {

class StandardInput : public InputStream {
  public:
    // Its bytes as they come, never translated (no text mode); a read
    // error is an OperationError: "Cannot read from standard input. <reason>".
    std::size_t ReadSome(char* buffer, std::size_t size) override;
};

}  // namespace tavrin
