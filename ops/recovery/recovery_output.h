// Recovery files under construction: each written where no one sees it, all
// given their names together once complete, and none left behind otherwise.
// Internal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ops/files/file_streams.h"
#include "ops/files/temporary_output.h"

namespace tavrin {

class RecoveryOutputs {
  public:
    // The files get the permissions given, less the umask.
    explicit RecoveryOutputs(FilePermissions permissions) : permissions_(permissions) {}
    // Removes every file unless Commit() succeeded.
    ~RecoveryOutputs();
    RecoveryOutputs(const RecoveryOutputs&) = delete;
    RecoveryOutputs& operator=(const RecoveryOutputs&) = delete;

    // Refuses a final name that is taken (OutputExistsError), before any work.
    static void CheckFree(const std::string& finalPath);
    // Starts the next file.
    OutputFile& Start(const std::string& finalPath);
    // Done writing the current file (it stays unnamed until Commit()).
    void Close() {}
    // Gives every file its final name, without replacing anything; on
    // failure those already named are removed again.
    void Commit();

  private:
    const FilePermissions permissions_;
    std::vector<std::unique_ptr<TemporaryOutput>> files_;
    std::size_t named_ = 0;
    bool committed_ = false;
};

}  // namespace tavrin
