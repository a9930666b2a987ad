// Files as the operations use them: an input opened for reading, an output
// created new or truncated, and one routine that copies bytes between them.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ops/base/progress.h"

namespace tavrin {

// Device and inode (volume and file index on Windows): the same file under
// any name, link or relative spelling.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// The identity of what the path names (links followed); none when nothing.
std::optional<FileIdentity> IdentityOf(std::string_view path);

// A file's permission bits: read, write and execute for owner, group and others.
using FilePermissions = unsigned;

// What a new file gets when no source decides: read and write for everyone,
// less the user's umask.
inline constexpr FilePermissions kDefaultPermissions = 0666;

// The permission bits of what the path names (links followed); none when
// nothing. Windows has no such bits: there every existing file gives
// kDefaultPermissions, and new files take the access rules of their folder.
std::optional<FilePermissions> PermissionsOf(std::string_view path);

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on
// Windows; kNoFile when there is none.
using SystemFile = std::intptr_t;
inline constexpr SystemFile kNoFile = -1;

// Largest buffer any copy or read goes through.
inline constexpr std::size_t kCopyBufferSize = 61440;

// An input file, open for reading until destroyed. Only regular files are
// read: a FIFO could block forever and a device (/dev/zero) never end, so
// any other kind is refused with FileOpenError, devices before they are
// opened, and nothing waits on the way.
class InputFile {
  public:
    explicit InputFile(std::string_view path);  // throws FileOpenError
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    SystemFile Handle() const { return file_; }
    // The path it was opened by, for error texts.
    const std::string& Path() const { return path_; }
    // The size at the moment of the call.
    std::int64_t Size() const;
    // The size when the file was opened.
    std::int64_t SizeAtOpen() const { return sizeAtOpen_; }
    // Reads up to size bytes; returns how many, 0 at the end. Throws StreamReadError.
    std::size_t ReadSome(char* buffer, std::size_t size);
    // Reads up to size bytes from the offset, fewer only at the end of the
    // file, for reading blocks in any order; not to be mixed with ReadSome.
    // Throws StreamReadError.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) const;
    FileIdentity Identity() const { return identity_; }
    FilePermissions Permissions() const { return permissions_; }

  private:
    std::string path_;
    SystemFile file_ = kNoFile;
    std::int64_t sizeAtOpen_ = 0;
    FileIdentity identity_{};
    FilePermissions permissions_ = 0;
};

// An output file, created when opened.
class OutputFile {
  public:
    enum class Mode {
        // An existing regular file of that name is truncated to zero length
        // and keeps its permissions; any other kind of entry (a FIFO, a
        // device) is refused before anything is opened.
        Replace,
        // An existing entry of that name is an error and stays as it is. The
        // file is removed again unless Close() succeeds: after an error or a
        // stop no half-written file is left under its name.
        New,
        // A file with no name at all, in the folder that path names (empty:
        // the current folder), which vanishes with the process unless it is
        // given a name while open (file_rename.h): not even a kill leaves it
        // behind. Where the system or the folder's file system has no such
        // files, the constructor throws UnnamedFilesUnsupported.
        Unnamed,
    };
    // A file that is created gets the permissions given, less the umask.
    // Error texts name shownPath (path when it is empty). Throws FileCreateError.
    explicit OutputFile(std::string_view path, Mode mode = Mode::Replace,
                        FilePermissions permissions = kDefaultPermissions,
                        std::string_view shownPath = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    SystemFile Handle() const { return file_; }
    FileIdentity Identity() const { return identity_; }
    // Writes all of it or throws StreamWriteError (also for a broken pipe,
    // as the program ignores SIGPIPE).
    void Write(const char* data, std::size_t size);
    // Closes now, so that a failure to store the data is reported; throws StreamWriteError.
    void Close();

  private:
    std::string path_;
    std::string shownPath_;
    SystemFile file_ = kNoFile;
    FileIdentity identity_{};
    bool removeUnlessClosed_ = false;
};

// The system, or the file system of the folder, cannot make a file without
// a name; the caller names a temporary instead.
class UnnamedFilesUnsupported : public std::exception {
  public:
    const char* what() const noexcept override { return "No unnamed files here"; }
};

// Copies exactly count bytes from the input's position to the output's.
// The kernel copies where it can (Linux); anything else goes through a
// buffer of kCopyBufferSize bytes. A short input throws StreamReadError, a failed
// write StreamWriteError. The counter, if any, hears of every chunk copied
// and may stop the copy before the next one.
void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count,
               ByteCounter* counter = nullptr);

// Copies from the input's position to its end; returns the bytes copied.
std::int64_t CopyToEnd(InputFile& input, OutputFile& output, ByteCounter* counter = nullptr);

}  // namespace tavrin
