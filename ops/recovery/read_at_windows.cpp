/*
 * Implements ReadAt with ReadFile and an OVERLAPPED offset set on each call, so every read names
 * its own position, looping until the request is filled or the end of the file is reached.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "file_errors.h"
#include "ops/recovery/read_at.h"

namespace tavrin {

std::size_t ReadAt(const InputFile& file, std::int64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = size - done;
        // ReadFile takes a 32-bit count, so each call asks for at most 1 GiB: a 3 GiB request
        // takes three calls.
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD read = 0;
        if (!::ReadFile(reinterpret_cast<HANDLE>(file.Handle()), bytes + done, part, &read,
                        &where)) {
            const DWORD error = ::GetLastError();
            // A read at or past the end can report ERROR_HANDLE_EOF rather than zero bytes; either
            // ends the loop with a short count.
            if (error == ERROR_HANDLE_EOF) break;
            throw StreamReadError(file.Path(), static_cast<int>(error));
        }
        if (read == 0) break;
        done += read;
    }
    return done;
}

}  // namespace tavrin
