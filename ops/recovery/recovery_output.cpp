#include "ops/recovery/recovery_output.h"

#include <random>

#include "file_errors.h"
#include "file_rename.h"
#include "path_rules.h"

namespace tavrin {
namespace {

// A hidden name that no recovery set's search takes for one of its files.
std::string TemporaryNameBeside(const std::string& finalPath) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name = ".tavrin-";
    for (int i = 0; i < 10; ++i) name += static_cast<char>(letter(generator));
    return finalPath.substr(0, finalPath.size() - FileNamePart(finalPath).size()) + name;
}

}  // namespace

RecoveryOutputs::~RecoveryOutputs() {
    if (committed_) return;
    current_.reset();
    for (std::size_t i = 0; i < temporaries_.size(); ++i) {
        RemoveFileQuietly(i < renamed_ ? finals_[i] : temporaries_[i]);
    }
}

void RecoveryOutputs::CheckFree(const std::string& finalPath) {
    if (IdentityOf(finalPath)) throw FileCreateError(finalPath, "A file of that name exists");
}

OutputFile& RecoveryOutputs::Start(const std::string& finalPath) {
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = TemporaryNameBeside(finalPath);
        try {
            current_ = std::make_unique<OutputFile>(candidate, OutputFile::Mode::New,
                                                    kDefaultPermissions, finalPath);
            finals_.push_back(finalPath);
            temporaries_.push_back(candidate);
            return *current_;
        } catch (const FileCreateError&) {
            if (attempt == kAttempts || !IdentityOf(candidate)) throw;
        }
    }
}

void RecoveryOutputs::Close() {
    current_->Close();
    current_.reset();
}

void RecoveryOutputs::Commit() {
    for (; renamed_ < temporaries_.size(); ++renamed_) {
        RenameWithoutReplacing(temporaries_[renamed_], finals_[renamed_]);
    }
    committed_ = true;
}

}  // namespace tavrin
