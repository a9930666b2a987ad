/*
 * Checks on POSIX that an operation let go of its files by reading /proc/self/fd. The number of
 * entries there is noted at construction and compared in AllClosed. Each entry's link target is
 * compared with the named files.
 */
#include <filesystem>
#include <iterator>
#include <system_error>

#include "tests/support/open_files.h"

namespace tavrin::testing {
namespace {

std::size_t OpenCount() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

}  // namespace

OpenFileCheck::OpenFileCheck() : openAtStart_(OpenCount()) {}

bool OpenFileCheck::NoneOpen(const std::vector<std::string>& files) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        // A link that cannot be read leaves target empty, which is equivalent to no file.
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ignored);
        for (const std::string& file : files) {
            if (std::filesystem::equivalent(target, file, ignored)) return false;
        }
    }
    return true;
}

bool OpenFileCheck::AllClosed(const std::vector<std::string>& files) const {
    return NoneOpen(files) && OpenCount() == openAtStart_;
}

}  // namespace tavrin::testing
