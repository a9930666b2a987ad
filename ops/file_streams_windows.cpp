// Files on Windows: names in UTF-16, inputs shared for reading only,
// outputs held exclusively, copies through the bounded buffer.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <memory>

#include "file_errors.h"
#include "file_streams.h"
#include "wide_text_windows.h"

namespace tavrin {
namespace {

// The class keeps the handle in its descriptor field. Windows handles are
// 32-bit values sign-extended to pointer size, so they fit, and
// INVALID_HANDLE_VALUE becomes -1 like a closed descriptor.
HANDLE AsHandle(int descriptor) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

int AsDescriptor(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

FileIdentity IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0) return {0, 0};
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::int64_t Copy(InputFile& input, OutputFile& output, std::int64_t count, ByteCounter* counter) {
    const auto buffer = std::make_unique<char[]>(kCopyBufferSize);
    std::int64_t copied = 0;
    while (count < 0 || copied < count) {
        std::size_t want = kCopyBufferSize;
        if (count >= 0 && count - copied < static_cast<std::int64_t>(want)) {
            want = static_cast<std::size_t>(count - copied);
        }
        if (counter != nullptr) counter->CheckStop();
        const std::size_t got = input.ReadSome(buffer.get(), want);
        if (got == 0) break;
        output.Write(buffer.get(), got);
        copied += static_cast<std::int64_t>(got);
        if (counter != nullptr) counter->Advance(static_cast<std::int64_t>(got));
    }
    return copied;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
    // No access asked and every kind of sharing allowed: this only looks.
    const HANDLE handle = ::CreateFileW(
        WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const FileIdentity identity = IdentityOfHandle(handle);
    ::CloseHandle(handle);
    return identity;
}

InputFile::InputFile(std::string_view path) {
    // Others may read it meanwhile, not write it. A folder cannot be opened
    // like this; the system calls that access denied.
    const HANDLE handle =
        ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw FileOpenError(path, static_cast<int>(::GetLastError()));
    }
    fd_ = AsDescriptor(handle);
}

InputFile::~InputFile() {
    if (fd_ != -1) ::CloseHandle(AsHandle(fd_));
}

std::int64_t InputFile::Size() const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(AsHandle(fd_), &size) == 0) throw StreamReadError();
    return size.QuadPart;
}

std::size_t InputFile::ReadSome(char* buffer, std::size_t size) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size, kCopyBufferSize));
    if (::ReadFile(AsHandle(fd_), buffer, want, &got, nullptr) == 0) throw StreamReadError();
    return got;
}

FileIdentity InputFile::Identity() const {
    return IdentityOfHandle(AsHandle(fd_));
}

OutputFile::OutputFile(std::string_view path, Mode mode) {
    // Nobody else may open it while it is being written.
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        mode == Mode::New ? CREATE_NEW : CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw FileCreateError(path, static_cast<int>(::GetLastError()));
    }
    fd_ = AsDescriptor(handle);
}

OutputFile::~OutputFile() {
    if (fd_ != -1) ::CloseHandle(AsHandle(fd_));
}

FileIdentity OutputFile::Identity() const {
    return IdentityOfHandle(AsHandle(fd_));
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size, kCopyBufferSize));
        DWORD written = 0;
        if (::WriteFile(AsHandle(fd_), data, want, &written, nullptr) == 0 || written == 0) {
            throw StreamWriteError();
        }
        data += written;
        size -= written;
    }
}

void OutputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd != -1 && ::CloseHandle(AsHandle(fd)) == 0) throw StreamWriteError();
}

void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, ByteCounter* counter) {
    if (count <= 0) return;
    if (Copy(input, output, count, counter) != count) throw StreamReadError();
}

std::int64_t CopyToEnd(InputFile& input, OutputFile& output, ByteCounter* counter) {
    return Copy(input, output, -1, counter);
}

}  // namespace tavrin
