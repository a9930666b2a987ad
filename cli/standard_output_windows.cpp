/*
 * Writes the program's standard output on Windows straight to its handle in binary. It also tells
 * which disk file the output is, when it is one.
 */
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "cli/standard_output.h"
#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

HANDLE OutputHandle() {
    return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

}  // namespace

StandardOutput::StandardOutput() {
    std::fflush(stdout);
    // Bytes as they are: no LF made CR LF on the way.
    _setmode(_fileno(stdout), _O_BINARY);
}

void StandardOutput::Write(const char* data, std::size_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD count, so a larger buffer goes out in pieces of at most
        // 0x40000000 bytes. Each pass moves on by what was written.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A call that writes nothing counts as a failure, so the loop cannot go round without
        // making progress.
        if (!::WriteFile(OutputHandle(), data, chunk, &written, nullptr) || written == 0) {
            throw OperationError("Cannot write to standard output. " +
                                 ReasonText(static_cast<int>(::GetLastError())));
        }
        data += written;
        size -= written;
    }
}

std::optional<FileIdentity> StandardOutput::Identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(OutputHandle()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(OutputHandle(), &info)) {
        return std::nullopt;
    }
    // The file index's high half is shifted up 32 bits and ORed with its low half to give one
    // 64-bit number beside the volume serial.
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace tavrin
