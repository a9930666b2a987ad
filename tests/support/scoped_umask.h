// Sets the process's file-creation mask for a scope, so that tests of
// permission bits do not depend on the mask the tests were started with.
#pragma once

#include <sys/stat.h>

namespace tavrin::testing {

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t saved_;
};

}  // namespace tavrin::testing
