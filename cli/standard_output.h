// The program's standard output as a join writes into it: "-o -". Each
// system's way is in standard_output_<system>.cpp.
#pragma once

#include <cstddef>
#include <optional>

#include "ops/files/output_stream.h"

namespace tavrin {

class StandardOutput : public OutputStream {
  public:
    // Its bytes as they are, never translated (no text mode); a write
    // error is an OperationError: "Cannot write to standard output. <reason>".
    StandardOutput();
    void Write(const char* data, std::size_t size) override;
    std::optional<FileIdentity> Identity() const override;
};

}  // namespace tavrin
