// Many lost pieces, more than a program may keep open at once: the repair
// and the join rebuild them all, keeping only a few files open.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/join/join_files.h"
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

// Lowers the number of files this process may have open; restored after.
class OpenFilesLimit {
  public:
    // Saves the current soft and hard limits, then lowers only the soft limit (rlim_cur) and keeps
    // the hard limit. A process may raise its soft limit back up to the hard limit, which lets the
    // destructor restore it. If either call fails, ok_ stays false.
    explicit OpenFilesLimit(rlim_t count) {
        saved_ = ::getrlimit(RLIMIT_NOFILE, &limit_) == 0;
        rlimit lowered = limit_;
        lowered.rlim_cur = count;
        ok_ = saved_ && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    // Puts back the saved pair when the object leaves scope, so later tests run under the original
    // limit. It does nothing if the limit was never read, and a failing restore is ignored.
    ~OpenFilesLimit() {
        if (saved_) ::setrlimit(RLIMIT_NOFILE, &limit_);
    }
    // True only when the limit was both read and lowered. The test asserts this so it cannot pass
    // while running under the usual limit.
    bool Ok() const { return ok_; }

  private:
    rlimit limit_{};
    bool saved_ = false;
    bool ok_ = false;
};

TEST(RepairOpenFilesTest, EightyLostPiecesUnderASixtyFileLimit) {
    TempDir dir, out;
    // 100 pieces of 150000 bytes each, 15,000,000 bytes in all, with pattern seed 5.
    const std::string original = PatternBytes(100 * 150000, 5);
    WriteFile(dir / "x.bin", original);
    RecordingProgress progress;
    // Writes the pieces, a .sha256 manifest and .par2 recovery files sized at 90 percent.
    SplitIntoPieces(dir / "x.bin", 100, dir.Path(), progress, true, RecoveryAmount::Percent(90));
    fs::remove(FsPath(dir / "x.bin"));
    std::vector<std::string> pieces;
    std::string manifest;
    // progress.written holds every file the split wrote. The .sha256 entry is the manifest, and
    // anything that is neither .sha256 nor .par2 is a piece.
    for (const std::string& path : progress.written) {
        if (path.ends_with(".sha256")) manifest = path;
        if (!path.ends_with(".sha256") && !path.ends_with(".par2")) pieces.push_back(path);
    }
    // Guards the fixed indexing below, which takes the first 80 pieces in written order.
    ASSERT_EQ(pieces.size(), 100u);
    std::vector<std::string> lost;
    for (std::size_t i = 0; i < 80; ++i) lost.push_back(pieces[i]);
    for (const std::string& piece : lost) fs::remove(FsPath(piece));

    // The limit is lowered only after the split and the removals. Only the join and the repair run
    // under it, with 80 lost pieces against 60 descriptors.
    const OpenFilesLimit limit(60);
    ASSERT_TRUE(limit.Ok());
    RecordingNotifier notifier;
    // Joins from the manifest into the separate folder out, numbering by piece. The join has to
    // rebuild the 80 lost pieces' bytes to match the original.
    ASSERT_TRUE(RequestJoin({{manifest}, out / "x.bin", JoinOrder::Numbers, ExistingFile::Keep},
                            progress, notifier));
    EXPECT_TRUE(ReadFile(out / "x.bin") == original);
    // On failure, the last notice is printed to show why the repair refused.
    ASSERT_TRUE(RequestRepair(manifest, progress, notifier)) << notifier.messages.back();
    std::string joined;
    // Concatenating the pieces in written order only equals the original if that order is the
    // pieces' number order and every lost piece was written back.
    for (const std::string& piece : pieces) joined += ReadFile(piece);
    EXPECT_TRUE(joined == original);
}

}  // namespace
}  // namespace tavrin
