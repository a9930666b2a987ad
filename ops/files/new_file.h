// A new file that gets its name only once it is complete: written under a
// temporary name beside it and renamed, never replacing anything, when
// committed; removed when not. A stop or an error leaves no partial file
// under its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/files/file_streams.h"

namespace tavrin {

class NewFile {
  public:
    // The file gets the permissions given, less the umask. Throws
    // FileCreateError naming path.
    NewFile(std::string_view path, FilePermissions permissions);
    // Removes what was written unless it was committed.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // The file, to write to until Commit().
    OutputFile& File() { return *file_; }
    const std::string& Path() const { return path_; }
    // Closes the file and gives it its name; an entry that took that name
    // meanwhile stays and is an error (FileCreateError). Throws
    // StreamWriteError when the data cannot be stored.
    void Commit();

  private:
    std::string path_;
    std::string temporary_;
    std::optional<OutputFile> file_;
};

}  // namespace tavrin
