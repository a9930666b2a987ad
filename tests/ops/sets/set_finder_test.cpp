// The set's rule where the user's own files meet it: recovery data made by
// hand under a name of its own, a split of a file whose name ends in
// ".damaged", a long manifest, several pieces given but not all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/check/set_check.h"
#include "ops/join/join_plan.h"
#include "ops/repair/repair_pieces.h"
#include "ops/sets/set_finder.h"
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

// input split into four pieces of 100,000 bytes in dir, with its manifest
// and recovery data; what was written, in order.
std::vector<std::string> SplitInto(const TempDir& dir, const std::string& input,
                                   const std::string& bytes) {
    WriteFile(dir / input, bytes);
    RecordingProgress progress;
    SplitBySize(dir / input, 100000, dir.Path(), progress, true, RecoveryAmount::Percent(60));
    fs::remove(FsPath(dir / input));
    return progress.written;
}

std::string Ending(const std::vector<std::string>& paths, const std::string& end) {
    for (const std::string& path : paths) {
        if (path.ends_with(end)) return path;
    }
    return {};
}

TEST(SetFinderTest, RecoveryDataUnderANameOfItsOwnServesBesideTheManifest) {
    TempDir dir;
    const std::string original = PatternBytes(390000, 2);
    const std::vector<std::string> written = SplitInto(dir, "data.bin", original);
    // The recovery files renamed, as someone's "par2 create backup.par2" names them.
    for (const std::string& path : written) {
        const std::string name = fs::path(FsPath(path)).filename().string();
        if (!name.ends_with(".par2")) continue;
        const std::size_t stemEnd = name.find(".vol") != std::string::npos ? name.find(".vol")
                                                                           : name.size() - 5;
        fs::rename(FsPath(path), FsPath(dir / ("backup" + name.substr(stemEnd))));
    }
    fs::remove(FsPath(written[1]));
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestRepair(dir / "backup.par2", progress, notifier))
        << (notifier.messages.empty() ? "" : notifier.messages.back());
    EXPECT_TRUE(ReadFile(written[1]) == original.substr(100000, 100000));
}

// A kept "<piece>.damaged" of a split of "x.damaged" reads like a piece of a
// split by lines of the same stem; it is none of this split's.
TEST(SetFinderTest, ADamagedPieceKeptAsideIsNoPieceOfASplitOfADamagedFile) {
    TempDir dir;
    const std::vector<std::string> written = SplitInto(dir, "x.damaged", PatternBytes(300000, 4));
    const std::string manifest = Ending(written, ".sha256");
    WriteFile(written[0], "damaged");
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestRepair(manifest, progress, notifier));
    ASSERT_TRUE(fs::exists(FsPath(written[0] + ".damaged")));
    const std::optional<SetCheck> check = RequestCheck(manifest, progress, notifier);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->AllIntact());
    EXPECT_TRUE(IncompleteSetRefusal(FindSet({manifest})).empty());
}

// A manifest's lines, in any order, are put in number order: many of them
// (what a long one costs is for the benchmarks, bench/sets.sh).
TEST(SetFinderTest, AManifestsLinesAreTakenInNumberOrder) {
    TempDir dir;
    std::string text;
    const std::string digest(64, 'a');
    for (int i = 20000; i >= 1; --i) {
        text += digest + "  " + std::to_string(i) + "-x.bin-0-ABC\n";
    }
    WriteFile(dir / "x.bin-0-ABC.sha256", text);
    const SetFinding finding = FindSet({dir / "x.bin-0-ABC.sha256"});
    ASSERT_TRUE(finding.set);
    ASSERT_EQ(finding.set->pieces.size(), 20000u);
    for (std::size_t i = 0; i < finding.set->pieces.size(); ++i) {
        ASSERT_EQ(finding.set->pieces[i].name, std::to_string(i + 1) + "-x.bin-0-ABC");
    }
}

TEST(SetFinderTest, APieceLeftOutOfSeveralGivenIsSaidSo) {
    TempDir dir;
    const std::vector<std::string> written = SplitInto(dir, "data.bin", PatternBytes(300000, 5));
    RecordingNotifier notifier;
    EXPECT_FALSE(PlanJoin({written[0], written[1]}, JoinOrder::Numbers, notifier));
    const std::string third = fs::path(FsPath(written[2])).filename().string();
    EXPECT_EQ(notifier.messages,
              std::vector<std::string>{"Piece \"" + third +
                                       "\" is not among the files given: give all the "
                                       "pieces, or one of them alone."});
}

}  // namespace
}  // namespace tavrin
