#include "ops/files/temporary_output.h"

#include <random>

#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

// Letters enough that two joins onto one output at once never pick the
// same name; a name taken anyway is tried again.
std::string RandomName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name = ".tavrin-";
    for (int i = 0; i < 10; ++i) name += static_cast<char>(letter(generator));
    return name;
}

}  // namespace

TemporaryOutput::TemporaryOutput(std::string_view destination, FilePermissions newFilePermissions)
    : destination_(destination) {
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
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = folder + RandomName();
        try {
            file_.emplace(candidate, OutputFile::Mode::New, permissions, destination_);
            target_ = target;
            temporary_ = candidate;
            return;
        } catch (const FileCreateError&) {
            if (attempt == kAttempts || !IdentityOf(candidate)) throw;
        }
    }
}

void TemporaryOutput::Close() {
    file_->Close();
}

void TemporaryOutput::Commit() {
    file_->Close();
    MoveIntoPlace();
    committed_ = true;
}

}  // namespace tavrin
