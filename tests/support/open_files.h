// Whether an operation left any of its files open.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin::testing {

class OpenFileCheck {
  public:
    // Notes what is open now.
    OpenFileCheck();

    // True when nothing the operation opened is open any more. On POSIX the
    // process's open descriptors are counted against those noted; on
    // Windows each of the files (the input, the outputs) is opened for
    // itself alone, which fails while any other handle is open on it.
    bool AllClosed(const std::vector<std::string>& files) const;

  private:
    std::size_t openAtStart_ = 0;
};

}  // namespace tavrin::testing
