// Standard error held back for a while: what is written to it meanwhile,
// by Qt or by the libraries below it (libX11 saying that the X server
// refused us), is kept aside, to be passed on whole or dropped.
#pragma once

#include <cstdio>

namespace tavrin {

class HeldStandardError {
  public:
    HeldStandardError();
    // Passes on, unless done already.
    ~HeldStandardError();
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Standard error where it was, and what was held written to it.
    void passOn();
    // Ends the program at once with the text on standard error as it was,
    // what was held dropped. Tears nothing down, so it may be called from
    // the middle of anything.
    [[noreturn]] void endProgram(const char* text, int status);

  private:
    int m_original = -1;  // where standard error went before
    std::FILE* m_held = nullptr;
};

}  // namespace tavrin
