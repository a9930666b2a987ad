// What looking for a renamed piece costs, as the system counts the bytes
// this process reads (/proc/self/io): the files beside the set as large as
// a lost piece are read, nothing else there, however large, and no entry
// that is no regular file is opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ops/repair/repair_pieces.h"
#include "ops/split/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FsPath;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

std::int64_t BytesRead() {
    std::ifstream in("/proc/self/io");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

constexpr std::int64_t kPieceSize = 100000;

// The bytes of the folder's regular files but those named.
std::int64_t BytesIn(const std::string& folder, const std::vector<std::string>& but) {
    std::int64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(FsPath(folder))) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::find(but.begin(), but.end(), name) == but.end()) {
            bytes += static_cast<std::int64_t>(entry.file_size());
        }
    }
    return bytes;
}

// Beside a set with a lost piece: another split of the same piece size (its
// every piece a candidate), a large file of another size, a FIFO.
TEST(RenamedPieceCostPosixTest, OnlyFilesOfALostPiecesSizeAreReadBesideTheSet) {
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    TempDir dir;
    RecordingProgress progress;
    const std::string original = PatternBytes(390000, 3);
    WriteFile(dir / "data.bin", original);
    SplitBySize(dir / "data.bin", kPieceSize, dir.Path(), progress, true, RecoveryAmount::Percent(30));
    WriteFile(dir / "other.bin", PatternBytes(8 * kPieceSize, 4));
    SplitBySize(dir / "other.bin", kPieceSize, dir.Path(), progress, true, RecoveryAmount::Percent(30));
    fs::remove(FsPath(dir / "data.bin"));
    fs::remove(FsPath(dir / "other.bin"));
    const std::string piece = progress.written[1];
    fs::remove(FsPath(piece));
    const std::int64_t largeSize = 64 * kPieceSize + 1;
    WriteFile(dir / "large.iso", std::string(static_cast<std::size_t>(largeSize), 'x'));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::int64_t rest = BytesIn(dir.Path(), {"large.iso"});

    RecordingNotifier notifier;
    std::string manifest;
    for (const std::string& path : progress.written) {
        if (path.ends_with(".sha256")) {
            manifest = path;
            break;
        }
    }
    const std::int64_t before = BytesRead();
    ASSERT_TRUE(RequestRepair(manifest, progress, notifier)) << notifier.messages.back();
    const std::int64_t read = BytesRead() - before;
    EXPECT_TRUE(ReadFile(piece) == original.substr(kPieceSize, kPieceSize));
    // Scanned, rebuilt from and verified: each file read a few times at
    // most, the large one never.
    std::cout << "read " << read << " bytes; beside, but the large file: " << rest << "\n";
    EXPECT_LT(read, 4 * rest);
    EXPECT_LT(read, largeSize);
}

// What a repair of a set with a lost piece reads more for what lies beside
// it: another split of ours of the same piece size (its pieces are its
// own, never the set's renamed), or a stranger's many files of that size
// (read, as renamed pieces might be, up to the set's size in all).
TEST(RenamedPieceCostPosixTest, FilesOfALostPiecesSizeCostAtMostTheSetsSize) {
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    const std::string original = PatternBytes(390000, 3);
    const struct {
        const char* what;
        bool otherSplit;   // 20 pieces of another split
        int strangeFiles;  // files of the piece's size
        std::int64_t more;  // at most this much more than with nothing beside
    } cases[] = {
        {"nothing beside", false, 0, 0},
        {"another split of the same piece size", true, 0, kPieceSize / 2},
        {"40 other files of the piece's size", false, 40, 2 * 390000},
    };
    std::int64_t alone = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingProgress progress;
        WriteFile(dir / "data.bin", original);
        SplitBySize(dir / "data.bin", kPieceSize, dir.Path(), progress, true, RecoveryAmount::Percent(30));
        fs::remove(FsPath(dir / "data.bin"));
        const std::vector<std::string> written = progress.written;
        if (c.otherSplit) {
            WriteFile(dir / "other.bin", PatternBytes(20 * kPieceSize, 4));
            SplitBySize(dir / "other.bin", kPieceSize, dir.Path(), progress, true);
            fs::remove(FsPath(dir / "other.bin"));
        }
        for (int k = 0; k < c.strangeFiles; ++k) {
            WriteFile(dir / ("photo" + std::to_string(k) + ".jpg"),
                      PatternBytes(kPieceSize, 100 + static_cast<unsigned>(k)));
        }
        const std::string piece = written[1];
        fs::remove(FsPath(piece));
        const std::string manifest =
            *std::find_if(written.begin(), written.end(),
                          [](const std::string& path) { return path.ends_with(".sha256"); });

        RecordingNotifier notifier;
        const std::int64_t before = BytesRead();
        ASSERT_TRUE(RequestRepair(manifest, progress, notifier)) << notifier.messages.back();
        const std::int64_t read = BytesRead() - before;
        EXPECT_TRUE(ReadFile(piece) == original.substr(kPieceSize, kPieceSize));
        std::cout << c.what << ": read " << read << " bytes\n";
        if (alone < 0) alone = read;
        EXPECT_LE(read - alone, c.more);
    }
}

}  // namespace
}  // namespace tavrin
