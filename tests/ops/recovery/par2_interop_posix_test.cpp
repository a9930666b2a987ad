// Our recovery files against Debian's par2 program, both ways: it verifies
// and repairs with ours, we repair with its. Skipped where it is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/par2_program.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Damage;
using testing::Options;
using testing::Pieces;
using testing::RandomBytes;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

using testing::Par2Available;

// Runs par2 in the folder, its output kept in par2.log; its exit status.
int Par2(const TempDir& dir, const std::string& arguments) {
    return testing::Par2(dir.Path(), arguments, "par2.log");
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

// How many data blocks par2 verify finds missing: M - N of its "You have N
// out of M data blocks available."; -1 when it does not say.
int Par2LostBlocks(const TempDir& dir, const std::string& arguments) {
    Par2(dir, "verify " + arguments);
    const std::string log = ReadFile(dir / "par2.log");
    std::smatch match;
    if (!std::regex_search(log, match, std::regex("You have (\\d+) out of (\\d+) data blocks"))) {
        return -1;
    }
    return std::stoi(match[2]) - std::stoi(match[1]);
}

// Every file of the set that is not intact rebuilt beside it as
// "rebuilt-<name>" by ours, with the extra files given; compared with the pieces.
void RebuildWithOurs(const TempDir& dir, const std::string& index, const Pieces& pieces,
                     const std::vector<std::string>& extraFiles, std::uint32_t lostBlocks) {
    const RecoverySet set = ReadRecoverySet(index);
    RecordingProgress progress;
    ScanOptions options;
    options.extraFiles = extraFiles;
    const RecoveryScan scan = ScanRecoverySet(set, options, progress);
    EXPECT_EQ(scan.lostBlocks, lostBlocks);
    ASSERT_TRUE(scan.CanRebuild());
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (scan.files[f].condition != FileCondition::Intact) {
            outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
        }
    }
    RepairFiles(set, scan, outputs, progress);
    for (const auto& [f, out] : outputs) {
        const std::size_t k = static_cast<std::size_t>(std::stoi(set.files[f].name) - 1);
        EXPECT_TRUE(ReadFile(out) == pieces.contents[k]) << out;
        std::filesystem::remove(testing::FsPath(out));
    }
}

// Data moved within the pieces, and the file that holds it when it is not
// where the set says.
struct Moved {
    const char* what;
    std::function<void(const TempDir&, const Pieces&)> apply;
    std::string extra;
    std::uint32_t lostBlocks;
};

// Both ways, par2 and ours find the same blocks: neither spends recovery
// blocks on data that is only elsewhere, and each rebuilds the pieces.
TEST(Par2InteropTest, MovedDataIsFoundByBothWhoeverMadeTheRecoveryFiles) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const auto piece = [](const TempDir& d, int k) {
        return d / (std::to_string(k) + "-data.bin");
    };
    const Moved cases[] = {
        {"a renamed piece",
         [&](const TempDir& d, const Pieces&) {
             std::filesystem::rename(testing::FsPath(piece(d, 2)),
                                     testing::FsPath(d / "piece2.renamed"));
         },
         "piece2.renamed", 0},
        {"three pieces with 100 bytes inserted at their start",
         [&](const TempDir& d, const Pieces& p) {
             for (int k = 1; k <= 3; ++k) {
                 WriteFile(piece(d, k), RandomBytes(100, 90 + k) + p.contents[k - 1]);
             }
         },
         "", 0},
        {"a piece cut short at the front",
         [&](const TempDir& d, const Pieces& p) {
             WriteFile(piece(d, 3), p.contents[2].substr(700));
         },
         "", 1},
    };
    for (const bool oursMade : {true, false}) {
        for (const Moved& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oursMade ? ", our files" : ", par2's files"));
            TempDir dir;
            const Pieces pieces(dir, {400000, 400000, 400000, 123456}, 11);
            RecordingProgress progress;
            if (oursMade) {
                CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(40000, 10), progress);
            } else {
                ASSERT_EQ(Par2(dir,
                               "create -q -s40000 -c10 data.par2 1-data.bin 2-data.bin "
                               "3-data.bin 4-data.bin"),
                          0)
                    << ReadFile(dir / "par2.log");
            }
            c.apply(dir, pieces);
            EXPECT_EQ(Par2LostBlocks(dir, "data.par2 " + c.extra), static_cast<int>(c.lostBlocks));
            RebuildWithOurs(dir, dir / "data.par2", pieces,
                            c.extra.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{dir / c.extra},
                            c.lostBlocks);
            ASSERT_EQ(Par2(dir, "repair data.par2 " + c.extra), 0) << ReadFile(dir / "par2.log");
            for (int k = 1; k <= 4; ++k)
                EXPECT_TRUE(ReadFile(piece(dir, k)) == pieces.contents[k - 1]);
        }
    }
}

// Small pieces get recovery data as par2 gives them: of their own size
// where a block size allows (62 pieces of 32 KiB with 5 %), else an index
// and one volume (300 pieces of 1,000 bytes).
TEST(Par2InteropTest, SmallPiecesCarryRecoveryDataPar2Verifies) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    const struct {
        std::size_t pieces, size;
        int percent;
        bool fits;
    } cases[] = {{62, 32768, 5, true}, {300, 1000, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pieces) + " pieces of " + std::to_string(c.size));
        TempDir dir;
        const Pieces pieces(dir, std::vector<std::size_t>(c.pieces, c.size), 3);
        const RecoveryLayout layout = ChooseRecoveryLayout(
            pieces.Sizes(), RecoveryAmount::Percent(c.percent), std::string("300-data.bin").size());
        ASSERT_EQ(layout.FitsPieces(), c.fits);
        RecordingProgress progress;
        const std::vector<std::string> written = CreateRecoveryFiles(
            dir.Path(), pieces.list, "data.bin", CreateOptionsFor(layout), progress);
        if (c.fits) {
            for (const std::string& file : written) {
                EXPECT_LE(std::filesystem::file_size(testing::FsPath(file)), c.size) << file;
            }
        } else {
            // The volume holds every recovery block, as large as it must be.
            ASSERT_EQ(written.size(), 2u);
            const auto volume = static_cast<std::int64_t>(std::filesystem::file_size(written[1]));
            EXPECT_GT(volume, static_cast<std::int64_t>(c.size));
            EXPECT_LE(volume, layout.largestFileSize);
            EXPECT_TRUE(written[1].ends_with("+" + std::to_string(layout.recoveryBlocks) + ".par2"))
                << written[1];
        }
        ASSERT_EQ(Par2(dir, "verify data.bin.par2"), 0) << ReadFile(dir / "par2.log");
        Remove(dir / "7-data.bin");
        RebuildWithOurs(dir, dir / "data.bin.par2", pieces, {}, layout.blocksPerPiece);
        ASSERT_EQ(Par2(dir, "repair data.bin.par2"), 0) << ReadFile(dir / "par2.log");
        EXPECT_TRUE(ReadFile(dir / "7-data.bin") == pieces.contents[6]);
    }
}

// par2 create -B: the set's files in folders below it.
TEST(Par2InteropTest, ASetOfFilesInSubfoldersIsReadAndRebuilt) {
    if (!Par2Available()) GTEST_SKIP() << "par2 is not installed";
    TempDir dir;
    std::filesystem::create_directories(testing::FsPath(dir / "sub/deeper"));
    const std::string a = RandomBytes(100000, 1), b = RandomBytes(50000, 2);
    WriteFile(dir / "sub/a.bin", a);
    WriteFile(dir / "sub/deeper/b.bin", b);
    ASSERT_EQ(
        Par2(dir, "create -q -s4000 -c20 -B" + dir.Path() + " set.par2 sub/a.bin sub/deeper/b.bin"),
        0)
        << ReadFile(dir / "par2.log");
    Remove(dir / "sub/deeper/b.bin");
    const RecoverySet set = ReadRecoverySet(dir / "set.par2");
    ASSERT_EQ(set.files.size(), 2u);
    RecordingProgress progress;
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        const bool deeper = set.files[f].name == "sub/deeper/b.bin";
        EXPECT_TRUE(deeper || set.files[f].name == "sub/a.bin") << set.files[f].name;
        EXPECT_EQ(set.PathOf(set.files[f]), dir / set.files[f].name);
        EXPECT_EQ(scan.files[f].condition, deeper ? FileCondition::Missing : FileCondition::Intact);
        if (deeper) outputs.emplace_back(f, dir / "rebuilt");
    }
    ASSERT_TRUE(scan.CanRebuild());
    RepairFiles(set, scan, outputs, progress);
    EXPECT_TRUE(ReadFile(dir / "rebuilt") == b);
}

}  // namespace
}  // namespace tavrin
