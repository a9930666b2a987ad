// Our recovery files against Debian's par2 program, both ways: it verifies
// and repairs with ours, we repair with its. Skipped where it is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Damage;
using testing::Options;
using testing::Pieces;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;

bool Par2Available() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

// Runs par2 in the folder; its exit status.
int Par2(const TempDir& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir.Path() + "' && par2 " + arguments + " >par2.log 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Remove(const std::string& path) {
    std::filesystem::remove(testing::FsPath(path));
}

// A split's pieces with our recovery files, laid out as a split lays them.
class OursFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
        const RecoveryLayout layout = ChooseRecoveryLayout(pieces_.Sizes(), 40);
        RecordingProgress progress;
        CreateRecoveryFiles(dir_.Path(), pieces_.list, "data.bin",
                            Options(layout.blockSize, layout.recoveryBlocks, 400000), progress);
        ASSERT_EQ(Par2(dir_, "verify data.bin.par2"), 0) << ReadFile(dir_ / "par2.log");
    }
    TempDir dir_;
    // An even split: its last piece is empty.
    Pieces pieces_{dir_, {400000, 400000, 400000, 123456, 0}};
};

TEST_F(OursFixture, Par2RebuildsADeletedPiece) {
    Remove(dir_ / "3-data.bin");
    ASSERT_EQ(Par2(dir_, "repair data.bin.par2"), 0) << ReadFile(dir_ / "par2.log");
    EXPECT_TRUE(ReadFile(dir_ / "3-data.bin") == pieces_.contents[2]);
}

TEST_F(OursFixture, Par2MendsAPieceDamagedInItsMiddle) {
    Damage(dir_ / "2-data.bin", 200000, 5000);
    ASSERT_EQ(Par2(dir_, "repair data.bin.par2"), 0) << ReadFile(dir_ / "par2.log");
    EXPECT_TRUE(ReadFile(dir_ / "2-data.bin") == pieces_.contents[1]);
}

// Rebuilds every file of the set that is not intact next to it, as
// "rebuilt-<name>", from the recovery files beside path.
void RepairWithOurs(const TempDir& dir, const std::string& path, const Pieces& pieces) {
    const RecoverySet set = ReadRecoverySet(path);
    RecordingProgress progress;
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    ASSERT_TRUE(scan.CanRebuild());
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (scan.files[f].condition != FileCondition::Intact) {
            outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
        }
    }
    ASSERT_EQ(outputs.size(), 2u);
    RepairFiles(set, scan, outputs, progress);
    for (const auto& [f, out] : outputs) {
        const std::size_t k = static_cast<std::size_t>(set.files[f].name[0] - '1');
        EXPECT_TRUE(ReadFile(out) == pieces.contents[k]) << out;
    }
}

TEST(Par2InteropTest, OursRebuildsFromRecoveryFilesPar2Made) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    TempDir dir;
    const Pieces pieces(dir, {400000, 400000, 400000, 123456, 0}, 7);
    const RecoveryLayout layout = ChooseRecoveryLayout(pieces.Sizes(), 40);
    ASSERT_EQ(
        Par2(dir, "create -q -s" + std::to_string(layout.blockSize) + " -c" +
                      std::to_string(layout.recoveryBlocks) +
                      " data.bin.par2 1-data.bin 2-data.bin 3-data.bin 4-data.bin 5-data.bin"),
        0)
        << ReadFile(dir / "par2.log");
    Remove(dir / "1-data.bin");
    Damage(dir / "4-data.bin", 60000, 100);
    // Named by one of its volumes, not the index.
    std::string volume;
    for (const std::string& name : dir.Entries()) {
        if (name.starts_with("data.bin.vol")) volume = dir / name;
    }
    RepairWithOurs(dir, volume, pieces);
}

TEST_F(OursFixture, OursRebuildsFromOurOwnFilesAfterPar2Checked) {
    Remove(dir_ / "1-data.bin");
    Damage(dir_ / "4-data.bin", 100000, 1);
    RepairWithOurs(dir_, dir_ / "data.bin.par2", pieces_);
}

}  // namespace
}  // namespace tavrin
