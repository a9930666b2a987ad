// The joined file's way into place on POSIX systems: rename(2) replaces the
// destination in one step, and readers see either the old file or the new.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "ops/files/file_errors.h"
#include "ops/files/temporary_output.h"

namespace tavrin {

void TemporaryOutput::Open(FilePermissions newFilePermissions) {
    struct stat info {};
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
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw FileCreateError(destination_, errno);
    }
}

void TemporaryOutput::Discard() noexcept {
    file_.reset();  // one not closed yet removes itself
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

}  // namespace tavrin
