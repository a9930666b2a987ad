// A new file's way into place on Windows: written under a temporary name in
// the destination's folder, which MoveFileEx gives the destination's name in
// one step, replacing an existing file only where that is allowed.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/file_errors.h"
#include "ops/files/temporary_output.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {

void TemporaryOutput::Open(FilePermissions newFilePermissions) {
    if (existing_ == ExistingFile::MovedAside) {
        // Whatever has the name goes before the new file takes it.
        CreateBeside(destination_, newFilePermissions);
        return;
    }
    // Opened for a moment as it was when it was written in place (write
    // access, no sharing), so that a read-only file, a folder (access
    // denied), a name with wildcards and a file open elsewhere are refused
    // before anything is created. Not held on: another join onto it may go
    // on beside this one, and the last to finish wins.
    const HANDLE check = ::CreateFileW(WideFromUtf8(destination_).c_str(), GENERIC_WRITE, 0,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (check == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            // Something is there that cannot be opened so (a folder, say).
            if (existing_ == ExistingFile::Keep && error != ERROR_PATH_NOT_FOUND &&
                ::GetFileAttributesW(WideFromUtf8(destination_).c_str()) !=
                    INVALID_FILE_ATTRIBUTES) {
                throw OutputExistsError(destination_);
            }
            throw FileCreateError(destination_, static_cast<int>(error));
        }
    } else {
        // A console, a printer port or NUL would swallow the bytes.
        const bool onDisk = ::GetFileType(check) == FILE_TYPE_DISK;
        ::CloseHandle(check);
        if (existing_ == ExistingFile::Keep) throw OutputExistsError(destination_);
        if (!onDisk) throw FileCreateError(destination_, kNotRegularFileReason);
    }
    CreateBeside(destination_, newFilePermissions);
}

void TemporaryOutput::MoveIntoPlace() {
    file_->Close();
    const DWORD flags = existing_ == ExistingFile::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (::MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(target_).c_str(), flags) ==
        0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            throw OutputExistsError(destination_);
        }
        throw FileCreateError(destination_, static_cast<int>(error));
    }
}

void TemporaryOutput::Discard() noexcept {
    file_.reset();  // one not closed yet removes itself
    if (!temporary_.empty()) ::DeleteFileW(WideFromUtf8(temporary_).c_str());
}

}  // namespace tavrin
