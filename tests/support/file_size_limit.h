// A limit on the size of files this process writes (RLIMIT_FSIZE): writes
// past it fail with EFBIG, also for root, which makes a failing write easy
// to provoke on a real file. The limit and the SIGXFSZ disposition are
// restored when the object goes, so that a failing test cannot leave a
// limit on the tests after it.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace tavrin::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        signalSaved_ = ::sigaction(SIGXFSZ, &ignore, &savedSignal_) == 0;
        limitSaved_ = ::getrlimit(RLIMIT_FSIZE, &savedLimit_) == 0;
        rlimit limited = savedLimit_;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        ok_ = signalSaved_ && limitSaved_ && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (limitSaved_) ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
        if (signalSaved_) ::sigaction(SIGXFSZ, &savedSignal_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; assert on it.
    bool ok() const { return ok_; }

  private:
    struct sigaction savedSignal_ {};
    rlimit savedLimit_{};
    bool signalSaved_ = false;
    bool limitSaved_ = false;
    bool ok_ = false;
};

}  // namespace tavrin::testing
