// Files as the operations use them: an input opened for reading, an output
// created new or truncated, and one routine that copies bytes between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "progress.h"

namespace tavrin {

// Device and inode: the same file under any name, link or relative spelling.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// The identity of what the path names (links followed); none when nothing.
std::optional<FileIdentity> IdentityOf(std::string_view path);

// Largest buffer any copy or read goes through.
inline constexpr std::size_t kCopyBufferSize = 61440;

// An input file, open for reading until destroyed.
class InputFile {
  public:
    explicit InputFile(std::string_view path);  // throws FileOpenError
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int Descriptor() const { return fd_; }
    // The size at the moment of the call.
    std::int64_t Size() const;
    // Reads up to size bytes; returns how many, 0 at the end. Throws StreamReadError.
    std::size_t ReadSome(char* buffer, std::size_t size);
    FileIdentity Identity() const;

  private:
    int fd_ = -1;
};

// An output file, created when opened.
class OutputFile {
  public:
    enum class Mode {
        Replace,  // an existing file of that name is truncated to zero length
        New,      // an existing file of that name is an error and stays as it is
    };
    // Throws FileCreateError.
    explicit OutputFile(std::string_view path, Mode mode = Mode::Replace);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Descriptor() const { return fd_; }
    FileIdentity Identity() const;
    // Writes all of it or throws StreamWriteError.
    void Write(const char* data, std::size_t size);
    // Closes now, so that a failure to store the data is reported; throws StreamWriteError.
    void Close();

  private:
    int fd_ = -1;
};

// Copies exactly count bytes from the input's position to the output's.
// The kernel copies where it can; anything it refuses goes through a buffer
// of kCopyBufferSize bytes. A short input throws StreamReadError, a failed
// write StreamWriteError. The counter, if any, hears of every chunk copied
// and may stop the copy before the next one.
void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count,
               ByteCounter* counter = nullptr);

// Copies from the input's position to its end; returns the bytes copied.
std::int64_t CopyToEnd(InputFile& input, OutputFile& output, ByteCounter* counter = nullptr);

}  // namespace tavrin
