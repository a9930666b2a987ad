#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/standard_output.h"
#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"

namespace tavrin {

StandardOutput::StandardOutput() {
    // Nothing of ours may sit in the C library's buffer ahead of the bytes.
    std::fflush(stdout);
}

void StandardOutput::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // A reader that went away is EPIPE: SIGPIPE is ignored.
            throw OperationError("Cannot write to standard output. " + ReasonText(errno));
        }
    }
}

std::optional<FileIdentity> StandardOutput::Identity() const {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace tavrin
