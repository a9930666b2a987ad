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

    // True when nothing the operation opened is open any more: none of the
    // files (the input, the outputs) is open, and on POSIX the process holds
    // no more descriptors than were noted.
    bool AllClosed(const std::vector<std::string>& files) const;

    // True when none of the files is open in this process, whatever else is
    // (for the window, which opens descriptors of its own as it shows).
    static bool NoneOpen(const std::vector<std::string>& files);

  private:
    std::size_t openAtStart_ = 0;
};

}  // namespace tavrin::testing
