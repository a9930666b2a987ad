/*
 * Each recovery file is written to a temporary output and named only on Commit, in the order the
 * files were started. named_ counts the files already given their names, so the destructor can
 * undo them.
 */
#include "ops/recovery/recovery_output.h"

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"

namespace tavrin {

RecoveryOutputs::~RecoveryOutputs() {
    if (committed_) return;
    // Those not named yet go by themselves.
    for (std::size_t i = 0; i < named_; ++i) RemoveCommittedQuietly(files_[i]->Destination());
}

void RecoveryOutputs::CheckFree(const std::string& finalPath) {
    if (EntryExists(finalPath)) throw OutputExistsError(finalPath);
}

OutputFile& RecoveryOutputs::Start(const std::string& finalPath) {
    files_.push_back(
        std::make_unique<TemporaryOutput>(finalPath, permissions_, ExistingFile::Keep));
    return files_.back()->File();
}

void RecoveryOutputs::Commit() {
    // named_ grows only after a file's Commit returns, so if one throws, the destructor removes
    // exactly those named before it.
    for (; named_ < files_.size(); ++named_) files_[named_]->Commit();
    committed_ = true;
}

}  // namespace tavrin
