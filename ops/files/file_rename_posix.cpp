// Renames on POSIX systems.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ops/files/file_errors.h"
#include "ops/files/file_rename.h"

namespace tavrin {

void RenameWithoutReplacing(std::string_view from, std::string_view to) {
    const std::string source(from);
    const std::string target(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) throw FileCreateError(to, errno);
    // File systems without that flag: a hard link fails on an existing name
    // as well, and where there are no hard links either (FAT), a name taken
    // is at least looked for first.
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return;
    }
    if (errno == EEXIST) throw FileCreateError(to, errno);
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) throw FileCreateError(to, EEXIST);
    if (::rename(source.c_str(), target.c_str()) != 0) throw FileCreateError(to, errno);
}

void LinkUnnamedFile(const OutputFile& file, std::string_view path, std::string_view shownPath) {
    // The descriptor's entry in /proc names the file; following it (rather
    // than AT_EMPTY_PATH, which needs a privilege) links the file itself.
    const std::string source = "/proc/self/fd/" + std::to_string(file.Handle());
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, std::string(path).c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        return;
    }
    if (errno == EEXIST) throw OutputExistsError(shownPath);
    throw FileCreateError(shownPath, errno);
}

void RemoveFileQuietly(std::string_view path) noexcept {
    try {
        ::unlink(std::string(path).c_str());
    } catch (...) {  // no memory for the name: nothing to be done
    }
}

}  // namespace tavrin
