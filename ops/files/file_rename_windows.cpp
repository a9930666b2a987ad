// Renames on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/file_errors.h"
#include "ops/files/file_rename.h"
#include "ops/files/wide_text_windows.h"

namespace tavrin {

void RenameWithoutReplacing(std::string_view from, std::string_view to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target is an error.
    if (!::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), 0)) {
        throw FileCreateError(to, static_cast<int>(::GetLastError()));
    }
}

void LinkUnnamedFile(const OutputFile&, std::string_view, std::string_view) {
    throw UnnamedFilesUnsupported();  // every file has a name here
}

void RemoveFileQuietly(std::string_view path) noexcept {
    try {
        ::DeleteFileW(WideFromUtf8(path).c_str());
    } catch (...) {  // no memory for the name: nothing to be done
    }
}

}  // namespace tavrin
