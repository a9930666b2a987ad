// Recovery files under construction: each written under a temporary name
// beside its final one, all given their names together once complete, and
// none left behind otherwise. Internal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "file_streams.h"

namespace tavrin {

class RecoveryOutputs {
  public:
    RecoveryOutputs() = default;
    // Removes every file still its own unless Commit() succeeded.
    ~RecoveryOutputs();
    RecoveryOutputs(const RecoveryOutputs&) = delete;
    RecoveryOutputs& operator=(const RecoveryOutputs&) = delete;

    // Refuses a final name that is taken (FileCreateError), before any work.
    static void CheckFree(const std::string& finalPath);
    // Starts the next file; the one before it must be closed.
    OutputFile& Start(const std::string& finalPath);
    // Closes the current file; throws StreamWriteError.
    void Close();
    // Gives every file its final name, without replacing anything; on
    // failure those already renamed are removed again.
    void Commit();
    const std::vector<std::string>& FinalPaths() const { return finals_; }

  private:
    std::vector<std::string> finals_;
    std::vector<std::string> temporaries_;
    std::unique_ptr<OutputFile> current_;
    std::size_t renamed_ = 0;
    bool committed_ = false;
};

}  // namespace tavrin
