// A new file's way into place on POSIX systems. On Linux it has no name at
// all until it is complete (O_TMPFILE), so that not even a kill leaves a
// partial file or a temporary behind; linkat(2) gives it a name without
// replacing anything, rename(2) replaces in one step, and readers see
// either the old file or the new.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "ops/files/file_errors.h"
#include "ops/files/file_rename.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"

namespace tavrin {

void TemporaryOutput::Open(FilePermissions newFilePermissions) {
    struct stat info {};
    if (existing_ == ExistingFile::MovedAside) {
        // Whatever has the name goes before the new file takes it.
        CreateBeside(destination_, newFilePermissions);
        return;
    }
    if (::lstat(destination_.c_str(), &info) == 0 && existing_ == ExistingFile::Keep) {
        throw OutputExistsError(destination_);  // a link to nothing too
    }
    if (::stat(destination_.c_str(), &info) != 0) {
        // Nothing there yet (or a link to nothing, which the file replaces).
        CreateBeside(destination_, newFilePermissions);
        return;
    }
    // Refused as before anything was written to the old file in place: a
    // FIFO or device never gets our bytes, a file we may not write stays.
    if (S_ISDIR(info.st_mode)) throw FileCreateError(destination_, EISDIR);
    if (!S_ISREG(info.st_mode)) throw FileCreateError(destination_, kNotRegularFileReason);
    if (::access(destination_.c_str(), W_OK) != 0) throw FileCreateError(destination_, errno);

    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(destination_.c_str(), nullptr), &std::free);
    const FilePermissions kept = info.st_mode & 0777;
    CreateBeside(real ? std::string(real.get()) : destination_, kept);
    const int fd = static_cast<int>(file_->Handle());
    // The group too where we may give it, so that the bits mean what they
    // meant; the owner only root could keep, and then does.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) (void)::fchown(fd, -1, info.st_gid);
    // Exactly the old bits: the umask applies to new files only.
    if (::fchmod(fd, kept) != 0) throw FileCreateError(destination_, errno);
}

void TemporaryOutput::MoveIntoPlace() {
    const bool keep = existing_ != ExistingFile::Replace;
    if (temporary_.empty() && keep) {
        // Named where it belongs, never over anything; then closed, so that a
        // failure to store the bytes is still reported, and the name taken
        // back.
        LinkUnnamedFile(*file_, target_, destination_);
        try {
            file_->Close();
        } catch (...) {
            RemoveFileQuietly(target_);
            throw;
        }
        return;
    }
    if (temporary_.empty()) {
        // To replace in one step, the new file needs a name of its own first,
        // for the shortest time.
        const std::string folder = target_.substr(0, target_.size() - FileNamePart(target_).size());
        for (int attempt = 1;; ++attempt) {
            const std::string candidate = TemporaryNameIn(folder);
            try {
                LinkUnnamedFile(*file_, candidate, destination_);
                temporary_ = candidate;
                break;
            } catch (const OutputExistsError&) {
                if (attempt == 10) throw;
            }
        }
    }
    file_->Close();
    if (keep) {
        try {
            RenameWithoutReplacing(temporary_, target_);
        } catch (const FileCreateError&) {
            struct stat info {};
            if (::lstat(target_.c_str(), &info) == 0) throw OutputExistsError(destination_);
            throw;
        }
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw FileCreateError(destination_, errno);
    }
}

void TemporaryOutput::Discard() noexcept {
    file_.reset();  // one without a name is gone with it; one not closed removes itself
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

}  // namespace tavrin
