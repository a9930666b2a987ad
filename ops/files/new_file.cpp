#include "ops/files/new_file.h"

#include "ops/files/file_rename.h"

namespace tavrin {

NewFile::NewFile(std::string_view path, FilePermissions permissions)
    : path_(path), temporary_(path_ + ".part") {
    // A new file that is not closed whole removes itself.
    file_.emplace(temporary_, OutputFile::Mode::New, permissions);
}

NewFile::~NewFile() = default;

void NewFile::Commit() {
    file_->Close();
    try {
        RenameWithoutReplacing(temporary_, path_);
    } catch (...) {
        RemoveFileQuietly(temporary_);
        throw;
    }
}

}  // namespace tavrin
