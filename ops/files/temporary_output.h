// A joined file's way into place: written under a temporary name in the
// destination's folder and given the destination's name only once it is
// complete, so that whatever had that name stays as it was until then, and
// for good after an error or a stop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/files/file_streams.h"

namespace tavrin {

class TemporaryOutput {
  public:
    // Refuses, before anything is created, a destination that is there but
    // is no regular file (a folder, a FIFO, a device) or may not be written
    // (on Windows also one that another program has open), with
    // FileCreateError naming it. A symbolic link is followed: the file it
    // leads to is replaced, the link stays.
    // The temporary gets the permission bits of the file it will replace,
    // else newFilePermissions less the umask. All errors name the destination.
    TemporaryOutput(std::string_view destination, FilePermissions newFilePermissions);
    // Removes the temporary unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // The temporary, to write to until Close().
    OutputFile& File() { return *file_; }
    // Where the temporary is, for a last look at it between Close() and Commit().
    const std::string& TemporaryPath() const { return temporary_; }
    // Closes the temporary, so that a failure to store its bytes is
    // reported; throws StreamWriteError.
    void Close();
    // Gives the temporary the destination's name, replacing what had it in
    // one step; throws FileCreateError.
    void Commit();

  private:
    // Each system's part: the checks and the creation; the move into place;
    // removing the temporary.
    void Open(FilePermissions newFilePermissions);
    void MoveIntoPlace();
    void Discard() noexcept;
    // Creates the temporary in the folder of target under a name of its own.
    void CreateBeside(const std::string& target, FilePermissions permissions);

    std::string destination_;
    std::string target_;  // the destination, a link followed
    std::string temporary_;
    std::optional<OutputFile> file_;
    bool committed_ = false;
};

}  // namespace tavrin
