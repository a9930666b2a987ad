#include "ops/files/temporary_output.h"

#include <random>

#include "ops/files/file_rename.h"
#include "ops/files/path_rules.h"

namespace tavrin {

std::string TemporaryOutput::TemporaryNameIn(const std::string& folder) {
    // Letters enough that two joins into one folder at once never pick the
    // same name; a name taken anyway is tried again by the caller.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name = folder + ".tavrin-";
    for (int i = 0; i < 10; ++i) name += static_cast<char>(letter(generator));
    return name;
}

TemporaryOutput::TemporaryOutput(std::string_view destination, FilePermissions newFilePermissions,
                                 ExistingFile existing)
    : destination_(destination), existing_(existing) {
    try {
        Open(newFilePermissions);
    } catch (...) {
        Discard();
        throw;
    }
}

TemporaryOutput::~TemporaryOutput() {
    if (!committed_) Discard();
}

void TemporaryOutput::CreateBeside(const std::string& target, FilePermissions permissions) {
    // The text up to the name: the same folder, however it is written.
    const std::string folder = target.substr(0, target.size() - FileNamePart(target).size());
    target_ = target;
    try {
        file_.emplace(folder, OutputFile::Mode::Unnamed, permissions, destination_);
        return;
    } catch (const UnnamedFilesUnsupported&) {
        // A temporary name instead, removed again on every way out but a kill.
    }
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = TemporaryNameIn(folder);
        try {
            file_.emplace(candidate, OutputFile::Mode::New, permissions, destination_);
            temporary_ = candidate;
            return;
        } catch (const FileCreateError&) {
            if (attempt == kAttempts || !IdentityOf(candidate)) throw;
        }
    }
}

void RemoveCommittedQuietly(const std::string& path) noexcept {
    RemoveFileQuietly(path);
}

void MoveAside(std::string_view from, std::string_view to) {
    RenameWithoutReplacing(from, to);
}

void TemporaryOutput::Commit() {
    MoveIntoPlace();
    committed_ = true;
}

}  // namespace tavrin
