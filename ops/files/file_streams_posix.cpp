// Files on POSIX systems: descriptors opened without waiting, the kernel's
// copy where it can, a bounded buffer elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "ops/files/file_copy.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"

namespace tavrin {
namespace {

int Fd(SystemFile file) {
    return static_cast<int>(file);
}

std::string ToString(std::string_view text) {
    return std::string(text);
}

// Lets the kernel copy up to count bytes (everything when count < 0).
// Returns the bytes copied; stops early at the input's end or at the first
// refusal, leaving the rest to the buffer loop, which also reports real errors.
std::int64_t KernelCopy(int in, int out, std::int64_t count, bool* reachedEnd,
                        ByteCounter* counter) {
    // Small enough that progress and a stop are heard during long copies.
    constexpr std::int64_t kMaxPerCall = ByteCounter::kMaxChunk;
    std::int64_t copied = 0;
    *reachedEnd = false;
    while (count < 0 || copied < count) {
        if (counter != nullptr) counter->CheckStop();
        const std::int64_t want = count < 0 ? kMaxPerCall : std::min(count - copied, kMaxPerCall);
        const ssize_t n =
            ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(want), 0);
        if (n > 0) {
            copied += n;
            if (counter != nullptr) counter->Advance(n);
        } else if (n == 0) {
            // Some kernels answer 0 for files they cannot copy (those of
            // /proc, say); the buffer loop then finds out what is there.
            *reachedEnd = copied > 0;
            break;
        } else if (errno != EINTR) {
            break;
        }
    }
    return copied;
}

FileIdentity IdentityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FilePermissions PermissionsFrom(const struct stat& info) {
    // Only the nine rwx bits: set-user-ID and the like stay with their file.
    return static_cast<FilePermissions>(info.st_mode & 0777);
}

// Why an entry that is not a regular file cannot be read or written as one;
// empty for a regular file.
std::string KindProblem(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return ReasonText(EISDIR);
    return std::string(kNotRegularFileReason);
}

// Opens without waiting (a FIFO would wait for its other end, a terminal or
// modem for its line) and takes the file's facts from the open descriptor,
// where they cannot change kind under us. Gives -1 with the reason set
// when the open fails (errno too) or what was opened is not a regular file.
int OpenRegularFile(const std::string& path, int flags, FilePermissions permissions,
                    struct stat* info, std::string* reason) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, permissions);
    if (fd < 0) {
        const int error = errno;  // kept for the caller, who may look at it
        *reason = ReasonText(error);
        errno = error;
        return -1;
    }
    int status = -1;
    if (::fstat(fd, info) != 0) {
        *reason = ReasonText(errno);
    } else if (const std::string problem = KindProblem(*info); !problem.empty()) {
        *reason = problem;
    } else if ((status = ::fcntl(fd, F_GETFL)) < 0 ||
               ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        *reason = ReasonText(errno);
        status = -1;
    }
    if (status < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
    struct stat info {};
    if (::stat(ToString(path).c_str(), &info) != 0) return std::nullopt;
    return IdentityFrom(info);
}

std::optional<FilePermissions> PermissionsOf(std::string_view path) {
    struct stat info {};
    if (::stat(ToString(path).c_str(), &info) != 0) return std::nullopt;
    return PermissionsFrom(info);
}

InputFile::InputFile(std::string_view path) : path_(path) {
    const std::string& name = path_;
    struct stat info {};
    // Some devices act when merely opened (a watchdog starts counting), so
    // the kind is looked at before; and again after, should it have changed.
    if (::stat(name.c_str(), &info) != 0) throw FileOpenError(path, errno);
    if (const std::string problem = KindProblem(info); !problem.empty()) {
        throw FileOpenError(path, problem);
    }
    std::string reason;
    file_ = OpenRegularFile(name, O_RDONLY, 0, &info, &reason);
    if (file_ < 0) throw FileOpenError(path, reason);
    sizeAtOpen_ = static_cast<std::int64_t>(info.st_size);
    identity_ = IdentityFrom(info);
    permissions_ = PermissionsFrom(info);
}

InputFile::~InputFile() {
    if (file_ >= 0) ::close(Fd(file_));
}

std::int64_t InputFile::Size() const {
    struct stat info {};
    if (::fstat(Fd(file_), &info) != 0) throw StreamReadError(path_, errno);
    return static_cast<std::int64_t>(info.st_size);
}

std::size_t InputFile::ReadSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(Fd(file_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw StreamReadError(path_, errno);
    }
}

// Positioned reads leave the descriptor's offset alone.
std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) const {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(static_cast<int>(file_), bytes + done, size - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StreamReadError(path_, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

OutputFile::OutputFile(std::string_view path, Mode mode, FilePermissions permissions,
                       std::string_view shownPath)
    : path_(path), shownPath_(shownPath.empty() ? path : shownPath) {
    const std::string& name = path_;
    struct stat info {};
    std::string reason;
    if (mode == Mode::Unnamed) {
        // Named later through /proc/self/fd, so that needs to be there too;
        // looked at once, not for every piece.
        static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
        if (!canName) throw UnnamedFilesUnsupported();
        const std::string folder = name.empty() ? "." : name;
        file_ = OpenRegularFile(folder, O_TMPFILE | O_WRONLY, permissions, &info, &reason);
        if (file_ < 0) {
            // Kernels and file systems without them say so in one of these ways.
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
                throw UnnamedFilesUnsupported();
            }
            throw FileCreateError(shownPath_, reason);
        }
        identity_ = IdentityFrom(info);
        return;
    }
    // Refused before opening: a FIFO would block the open or take our bytes
    // away, a device would get them. Missing is fine: it is created.
    if (mode == Mode::Replace && ::stat(name.c_str(), &info) == 0) {
        if (const std::string problem = KindProblem(info); !problem.empty()) {
            throw FileCreateError(shownPath_, problem);
        }
    }
    const int flags = O_WRONLY | O_CREAT | (mode == Mode::New ? O_EXCL : O_TRUNC);
    file_ = OpenRegularFile(name, flags, permissions, &info, &reason);
    if (file_ < 0) throw FileCreateError(shownPath_, reason);
    identity_ = IdentityFrom(info);
    removeUnlessClosed_ = mode == Mode::New;
}

OutputFile::~OutputFile() {
    if (file_ >= 0) ::close(Fd(file_));
    if (removeUnlessClosed_) ::unlink(path_.c_str());
}

// Any failure is a write error; EPIPE included, since SIGPIPE is ignored.
void OutputFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(Fd(file_), data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n == 0) {
            throw StreamWriteError(shownPath_, EIO);
        } else if (errno != EINTR) {
            throw StreamWriteError(shownPath_, errno);
        }
    }
}

void OutputFile::Close() {
    const int fd = Fd(file_);
    if (fd < 0) return;
    file_ = kNoFile;
    if (::close(fd) != 0 && errno != EINTR) throw StreamWriteError(shownPath_, errno);
    removeUnlessClosed_ = false;
}

// Kernel first, the buffer loop for whatever is left.
std::int64_t SystemCopy(InputFile& input, OutputFile& output, std::int64_t count,
                        ByteCounter* counter) {
    bool reachedEnd = false;
    std::int64_t copied =
        KernelCopy(Fd(input.Handle()), Fd(output.Handle()), count, &reachedEnd, counter);
    if (!reachedEnd && (count < 0 || copied < count)) {
        copied += BufferCopy(input, output, count < 0 ? -1 : count - copied, counter);
    }
    return copied;
}

}  // namespace tavrin
