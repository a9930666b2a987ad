// Files on Windows: names in UTF-16, inputs shared for reading only,
// outputs held exclusively, copies through the bounded buffer.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <memory>

#include "ops/files/file_copy.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {
namespace {

// INVALID_HANDLE_VALUE is -1, so it is kNoFile too.
HANDLE AsHandle(SystemFile file) {
    return reinterpret_cast<HANDLE>(file);
}

SystemFile AsSystemFile(HANDLE handle) {
    return reinterpret_cast<SystemFile>(handle);
}

// Size, identity and the like of what an open handle leads to; the
// system's error code when it will not say.
DWORD GetInformation(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
    return ::GetFileInformationByHandle(handle, info) != 0 ? ERROR_SUCCESS : ::GetLastError();
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Only files on a disk hold bytes to split or join: a console, a printer
// port or a pipe would block or never end. Folders cannot be opened here
// at all (the system says access denied).
bool IsDiskFile(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// ReadFile and WriteFile count in 32 bits; larger requests go in parts.
DWORD PartOf(std::size_t size) {
    constexpr std::size_t kLargestPart = std::size_t{1} << 30;
    return static_cast<DWORD>(std::min(size, kLargestPart));
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
    // No access asked and every kind of sharing allowed: this only looks.
    const HANDLE handle = ::CreateFileW(
        WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD error = GetInformation(handle, &info);
    ::CloseHandle(handle);
    if (error != ERROR_SUCCESS) return std::nullopt;
    return IdentityFrom(info);
}

std::optional<FilePermissions> PermissionsOf(std::string_view path) {
    // New files take the access rules of their folder, as everywhere on
    // Windows; there are no permission bits to pass on.
    if (::GetFileAttributesW(WideFromUtf8(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return kDefaultPermissions;
}

InputFile::InputFile(std::string_view path) : path_(path) {
    // Others may read it meanwhile, not write it. A folder cannot be opened
    // like this; the system calls that access denied.
    const HANDLE handle =
        ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw FileOpenError(path, static_cast<int>(::GetLastError()));
    }
    if (!IsDiskFile(handle)) {
        ::CloseHandle(handle);
        throw FileOpenError(path, kNotRegularFileReason);
    }
    // Without its identity a file could be taken for another; no guessing.
    BY_HANDLE_FILE_INFORMATION info{};
    if (const DWORD error = GetInformation(handle, &info); error != ERROR_SUCCESS) {
        ::CloseHandle(handle);
        throw FileOpenError(path, static_cast<int>(error));
    }
    file_ = AsSystemFile(handle);
    sizeAtOpen_ =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    identity_ = IdentityFrom(info);
    permissions_ = kDefaultPermissions;
}

InputFile::~InputFile() {
    if (file_ != kNoFile) ::CloseHandle(AsHandle(file_));
}

std::int64_t InputFile::Size() const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(AsHandle(file_), &size) == 0) {
        throw StreamReadError(path_, static_cast<int>(::GetLastError()));
    }
    return size.QuadPart;
}

std::size_t InputFile::ReadSome(char* buffer, std::size_t size) {
    DWORD got = 0;
    if (::ReadFile(AsHandle(file_), buffer, PartOf(size), &got, nullptr) == 0) {
        throw StreamReadError(path_, static_cast<int>(::GetLastError()));
    }
    return got;
}

// The offset comes with each read; the handle's own position is not used
// by anything that reads at an offset.
std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) const {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = size - done;
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD read = 0;
        if (!::ReadFile(AsHandle(file_), bytes + done, part, &read, &where)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throw StreamReadError(path_, static_cast<int>(error));
        }
        if (read == 0) break;
        done += read;
    }
    return done;
}

OutputFile::OutputFile(std::string_view path, Mode mode, FilePermissions permissions,
                       std::string_view shownPath)
    : path_(path), shownPath_(shownPath.empty() ? path : shownPath) {
    (void)permissions;  // see PermissionsOf
    // Every file has a name here; a temporary one stands in.
    if (mode == Mode::Unnamed) throw UnnamedFilesUnsupported();
    // Nobody else may open it while it is being written. A file that is
    // replaced is opened as it is and emptied only once it is known to be a
    // file on a disk, so that it keeps its attributes and access rules and a
    // device is never touched. A folder cannot be opened so (access denied).
    const HANDLE handle =
        ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                      mode == Mode::New ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw FileCreateError(shownPath_, static_cast<int>(::GetLastError()));
    }
    if (!IsDiskFile(handle)) {
        ::CloseHandle(handle);
        throw FileCreateError(shownPath_, kNotRegularFileReason);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD error = GetInformation(handle, &info);
    if (error == ERROR_SUCCESS && mode == Mode::Replace && ::SetEndOfFile(handle) == 0) {
        error = ::GetLastError();  // at position 0, this empties the file
    }
    if (error != ERROR_SUCCESS) {
        ::CloseHandle(handle);
        throw FileCreateError(shownPath_, static_cast<int>(error));
    }
    file_ = AsSystemFile(handle);
    identity_ = IdentityFrom(info);
    removeUnlessClosed_ = mode == Mode::New;
}

OutputFile::~OutputFile() {
    if (file_ != kNoFile) ::CloseHandle(AsHandle(file_));
    if (removeUnlessClosed_) ::DeleteFileW(WideFromUtf8(path_).c_str());
}

void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (::WriteFile(AsHandle(file_), data, PartOf(size), &written, nullptr) == 0) {
            throw StreamWriteError(shownPath_, static_cast<int>(::GetLastError()));
        }
        if (written == 0) throw StreamWriteError(shownPath_, ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
}

void OutputFile::Close() {
    const SystemFile file = file_;
    if (file == kNoFile) return;
    file_ = kNoFile;
    if (::CloseHandle(AsHandle(file)) == 0) {
        throw StreamWriteError(shownPath_, static_cast<int>(::GetLastError()));
    }
    removeUnlessClosed_ = false;
}

// Windows has no copy inside the kernel for two open files: the buffer does it.
std::int64_t SystemCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter) {
    return BufferCopy(input, output, count, counter);
}

}  // namespace tavrin
