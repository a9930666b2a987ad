// What strangers' recovery files beside a manifest cost the look for its
// own, as the system counts it: how often the folder is listed (inotify
// sees every opening of it), which may not grow with how many there are.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ops/check/set_check.h"
#include "ops/sets/set_finder.h"
#include "ops/split/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FsPath;
using testing::PatternBytes;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// How many times the folder itself is opened while work runs.
template <typename Work>
int FolderOpenings(const std::string& folder, Work work) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), IN_OPEN) < 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    work();
    int openings = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_OPEN) && (event->mask & IN_ISDIR) && event->len == 0) {
                ++openings;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return openings;
}

// A split with its manifest and no recovery data of its own, beside
// recovery files of many other stems (none a set: the look reads each
// once and passes over it).
TEST(RecoveryNamedOtherwisePosixTest, TheFolderIsListedAsOftenHoweverManyOtherSetsLieThere) {
    std::vector<int> openings;
    for (const int others : {1, 300}) {
        TempDir dir;
        WriteFile(dir / "data.bin", PatternBytes(30000, 3));
        RecordingProgress progress;
        SplitBySize(dir / "data.bin", 10000, dir.Path(), progress, true);
        std::filesystem::remove(FsPath(dir / "data.bin"));
        for (int k = 0; k < others; ++k) {
            WriteFile(dir / ("backup" + std::to_string(k) + ".par2"), "not a set");
        }
        const std::string manifest = progress.written.back();
        ASSERT_TRUE(manifest.ends_with(".sha256"));
        openings.push_back(FolderOpenings(dir.Path(), [&] {
            const SetFinding finding = FindSet({manifest});
            ASSERT_TRUE(finding.set);
            EXPECT_FALSE(finding.set->recovery);
        }));
        if (openings.back() < 0) GTEST_SKIP() << "no inotify";
    }
    EXPECT_EQ(openings[1], openings[0]);
}

std::int64_t BytesRead() {
    std::ifstream in("/proc/self/io");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

// A stranger's large ".par2" beside a manifest with every piece there: a
// check reads the pieces, not the stranger's file.
TEST(RecoveryNamedOtherwisePosixTest, ALargeStrangersRecoveryFileBesideIsNotReadThrough) {
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(300000, 3));
    RecordingProgress progress;
    SplitBySize(dir / "data.bin", 100000, dir.Path(), progress, true);
    std::filesystem::remove(FsPath(dir / "data.bin"));
    const std::string manifest = progress.written.back();
    ASSERT_TRUE(manifest.ends_with(".sha256"));
    const std::int64_t junkSize = (std::int64_t{64} << 20) + 1;
    WriteFile(dir / "other.par2", "");
    std::filesystem::resize_file(FsPath(dir / "other.par2"), static_cast<std::uintmax_t>(junkSize));

    RecordingNotifier notifier;
    const std::int64_t before = BytesRead();
    const std::optional<SetCheck> check = RequestCheck(manifest, progress, notifier);
    const std::int64_t read = BytesRead() - before;
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->AllIntact());
    EXPECT_LT(read, junkSize / 16);
}

}  // namespace
}  // namespace tavrin
