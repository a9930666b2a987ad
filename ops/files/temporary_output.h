// A new file's way into place: written where no one sees it and given its
// name only once it is complete (and, for a join, verified), so that whatever
// had that name stays as it was until then, and for good after an error, a
// stop or even a kill. Pieces, manifests and joined files are all made so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"

namespace tavrin {

// What to do with an entry that already has the destination's name.
enum class ExistingFile {
    Keep,     // refused, before anything is written and again at the end
    Replace,  // replaced in one step
    // What has the name now is moved aside (MoveAside() below) before
    // Commit(), which then never replaces anything: a rebuilt piece
    // taking the place of a damaged one. Not refused at the start.
    MovedAside,
};

class TemporaryOutput {
  public:
    // Refuses, before anything is created, a destination that is there
    // (OutputExistsError) unless it may be replaced, and then one that is no
    // regular file (a folder, a FIFO, a device) or may not be written (on
    // Windows also one that another program has open), with FileCreateError
    // naming it. A symbolic link that is replaced is followed: the file it
    // leads to is replaced, the link stays.
    // The new file gets the permission bits of the file it will replace,
    // else newFilePermissions less the umask. All errors name the destination.
    TemporaryOutput(std::string_view destination, FilePermissions newFilePermissions,
                    ExistingFile existing);
    // Removes what was written unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // The new file, to write to until Commit().
    OutputFile& File() { return *file_; }
    const std::string& Destination() const { return destination_; }
    // Gives the new file the destination's name (replacing what had it in
    // one step, where that is allowed) and closes it, so that a failure to
    // store its bytes is reported: StreamWriteError, FileCreateError, and
    // OutputExistsError when an entry took the name meanwhile and is kept.
    void Commit();

  private:
    // Each system's part: the checks before anything is made; the move
    // into place; removing what was made.
    void Open(FilePermissions newFilePermissions);
    void MoveIntoPlace();
    void Discard() noexcept;
    // Makes the new file in the folder of target: one without a name where
    // the system has them, else one under a temporary name of its own.
    void CreateBeside(const std::string& target, FilePermissions permissions);
    // A name no entry of the folder has, for a temporary.
    static std::string TemporaryNameIn(const std::string& folder);

    std::string destination_;
    ExistingFile existing_;
    std::string target_;     // the destination, a link followed
    std::string temporary_;  // empty while the new file has no name
    std::optional<OutputFile> file_;
    bool committed_ = false;
};

// Takes away a file that Commit() named, when a later step of the same
// operation fails and the file would be a part without its whole; quietly,
// since a second error would only hide the first.
void RemoveCommittedQuietly(const std::string& path) noexcept;

// Gives an entry another name in its folder, never replacing an entry of
// that name (FileCreateError naming to): a damaged piece kept beside the
// rebuilt one.
void MoveAside(std::string_view from, std::string_view to);

}  // namespace tavrin
