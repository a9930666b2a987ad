// A split may have more pieces than a program may keep open at once: making
// recovery data, checking and rebuilding keep only a few open.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Options;
using testing::Pieces;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;

// Lowers the number of files this process may have open; restored after.
class OpenFilesLimit {
  public:
    // Only the soft limit is lowered and the hard one is kept. Ok is true only when both reading
    // the old limits and setting the new one succeed.
    explicit OpenFilesLimit(rlim_t count) {
        saved_ = ::getrlimit(RLIMIT_NOFILE, &limit_) == 0;
        rlimit lowered = limit_;
        lowered.rlim_cur = count;
        ok_ = saved_ && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    // The saved limits are put back whenever they were read, even if lowering them failed.
    ~OpenFilesLimit() {
        if (saved_) ::setrlimit(RLIMIT_NOFILE, &limit_);
    }
    bool Ok() const { return ok_; }

  private:
    rlimit limit_{};
    bool saved_ = false;
    bool ok_ = false;
};

// 150 pieces of 40 bytes, each 5 blocks of 8 bytes, against a limit of 64 open files. The limit
// holds from before the recovery data is made until after the repair.
TEST(RecoveryOpenFilesTest, MorePiecesThanOpenFilesAllowed) {
    TempDir dir;
    const Pieces pieces(dir, std::vector<std::size_t>(150, 40));
    RecordingProgress progress;
    const OpenFilesLimit limit(64);
    ASSERT_TRUE(limit.Ok());
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(8, 12), progress);
    std::filesystem::remove(testing::FsPath(dir / "7-data.bin"));
    std::filesystem::remove(testing::FsPath(dir / "150-data.bin"));
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    ASSERT_EQ(set.files.size(), 150u);
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    // Pieces 7 and 150 lose 5 blocks each, 10 in all, which the 12 recovery blocks can cover.
    ASSERT_EQ(scan.lostBlocks, 10u);
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (scan.files[f].condition != FileCondition::Intact) {
            outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
        }
    }
    // The rebuild reads the other 148 pieces and writes two outputs, all under the same limit.
    RepairFiles(set, scan, outputs, progress);
    EXPECT_TRUE(ReadFile(dir / "rebuilt-7-data.bin") == pieces.contents[6]);
    EXPECT_TRUE(ReadFile(dir / "rebuilt-150-data.bin") == pieces.contents[149]);
}

}  // namespace
}  // namespace tavrin
