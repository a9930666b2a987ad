/*
 * Implements ReadAt with pread, which reads at an explicit offset without moving the descriptor's
 * shared position, looping until the request is filled, the file ends, or an error other than an
 * interrupted call occurs.
 */
#include <unistd.h>

#include <cerrno>

#include "file_errors.h"
#include "ops/recovery/read_at.h"

namespace tavrin {

std::size_t ReadAt(const InputFile& file, std::int64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(static_cast<int>(file.Handle()), bytes + done, size - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            // A signal interrupting pread is no failure; the same remaining range is asked for
            // again.
            if (errno == EINTR) continue;
            throw StreamReadError(file.Path(), errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace tavrin
