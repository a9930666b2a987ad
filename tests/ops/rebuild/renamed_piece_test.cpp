// A lost piece whose bytes are still at hand under another name: renamed
// beside the others, or a copy the user gives with the set. Its blocks are
// taken from there, so that recovery data far too small to rebuild a piece
// is enough, and the file it came from is left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/join/join_files.h"
#include "ops/rebuild/piece_rebuild.h"
#include "ops/recovery/recovery_layout.h"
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

constexpr std::size_t kPieceSize = 100000;

// data.bin split into three pieces of 100,000 bytes and one of 90,000 in
// dir/recv, with its manifest and 5 % of recovery data: fewer recovery
// blocks than a piece has.
struct SmallRecovery {
    SmallRecovery() {
        fs::create_directories(FsPath(dir / "recv"));
        fs::create_directories(FsPath(dir / "other"));
        WriteFile(dir / "recv/data.bin", original);
        RecordingProgress progress;
        layout = SplitBySize(dir / "recv/data.bin", kPieceSize, dir / "recv", progress, true, RecoveryAmount::Percent(5));
        fs::remove(FsPath(dir / "recv/data.bin"));
        for (const std::string& path : progress.written) {
            if (path.ends_with(".sha256")) {
                manifest = path;
            } else if (!path.ends_with(".par2")) {
                pieces.push_back(path);
            }
        }
    }
    std::string Original(std::size_t k) const {
        return original.substr(k * kPieceSize, kPieceSize);
    }

    TempDir dir;
    const std::string original = PatternBytes(390000, 7);
    std::optional<RecoveryLayout> layout;
    std::vector<std::string> pieces;
    std::string manifest;
};

// The names in a folder with their contents and times: what a failed
// request must leave as it was.
std::vector<std::string> StateOf(const std::string& folder) {
    std::vector<std::string> state;
    for (const auto& entry : fs::directory_iterator(FsPath(folder))) {
        state.push_back(entry.path().filename().string() + " " +
                        std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
                        ReadFile(entry.path().string()));
    }
    std::sort(state.begin(), state.end());
    return state;
}

// Where the third piece's bytes are, and which files the user gives.
struct Elsewhere {
    const char* what;
    std::string path;  // under dir
    bool given;
};

const Elsewhere kElsewhere[] = {
    {"renamed beside the others", "recv/piece3.renamed", false},
    {"a copy in another folder, given with the manifest", "other/copy of piece 3", true},
};

TEST(RenamedPieceTest, ALostPiecesBytesElsewhereRebuildItWithoutRecoveryBlocks) {
    for (const Elsewhere& c : kElsewhere) {
        SCOPED_TRACE(c.what);
        SmallRecovery s;
        ASSERT_TRUE(s.layout);
        ASSERT_LT(s.layout->recoveryBlocks, s.layout->blocksPerPiece);
        const std::string elsewhere = s.dir / c.path;
        fs::rename(FsPath(s.pieces[2]), FsPath(elsewhere));
        const auto written = fs::last_write_time(FsPath(elsewhere));
        std::vector<std::string> chosen = {s.manifest};
        if (c.given) chosen.push_back(elsewhere);

        const SetFinding finding = FindSet(chosen);
        ASSERT_TRUE(finding.set);
        EXPECT_EQ(finding.refusal, "");
        EXPECT_EQ(finding.missing, std::vector<std::size_t>{2});
        EXPECT_EQ(finding.set->pieces.size(), 4u);
        EXPECT_EQ(finding.set->extraSources,
                  c.given ? std::vector<std::string>{elsewhere} : std::vector<std::string>{});
        {
            PieceRebuild rebuild(*finding.set);
            EXPECT_EQ(rebuild.RefusalForMissing({2}), std::nullopt);
            RecordingProgress progress;
            rebuild.Scan(progress);
            EXPECT_EQ(rebuild.LostToScan(), std::vector<std::size_t>{2});
            rebuild.Choose({2});
            EXPECT_TRUE(rebuild.CanRebuild()) << rebuild.Refusal();
        }

        // The join, with the files as chosen.
        RecordingProgress progress;
        RecordingNotifier notifier;
        JoinRequest join;
        join.files = chosen;
        join.outputPath = s.dir / "other/data.bin";
        ASSERT_TRUE(RequestJoin(join, progress, notifier))
            << (notifier.messages.empty() ? "" : notifier.messages.back());
        EXPECT_TRUE(ReadFile(join.outputPath) == s.original);

        // The repair names the set by its manifest alone: the copy
        // elsewhere is not its to look at, the renamed piece beside is.
        if (c.given) {
            EXPECT_THROW(RequestRepair(s.manifest, progress, notifier), OperationError);
            EXPECT_FALSE(fs::exists(FsPath(s.pieces[2])));
        } else {
            EXPECT_TRUE(RequestRepair(s.manifest, progress, notifier)) << notifier.messages.back();
            EXPECT_TRUE(ReadFile(s.pieces[2]) == s.Original(2));
        }
        EXPECT_TRUE(ReadFile(elsewhere) == s.Original(2));
        EXPECT_EQ(fs::last_write_time(FsPath(elsewhere)), written);
    }
}

// A file beside of a lost piece's size that holds none of its bytes gives
// nothing: too little recovery data is said as without it, and nothing is
// written.
TEST(RenamedPieceTest, AFileOfTheSizeThatIsNotThePieceGivesNoBlocks) {
    SmallRecovery s;
    fs::remove(FsPath(s.pieces[2]));
    WriteFile(s.dir / "recv/unrelated", PatternBytes(kPieceSize, 99));
    const std::vector<std::string> before = StateOf(s.dir / "recv");
    RecordingProgress progress;
    RecordingNotifier notifier;
    JoinRequest join;
    join.files = {s.manifest};
    join.outputPath = s.dir / "other/data.bin";
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "join");
        try {
            if (repair) {
                RequestRepair(s.manifest, progress, notifier);
            } else {
                RequestJoin(join, progress, notifier);
            }
            ADD_FAILURE() << "no error";
        } catch (const OperationError& error) {
            EXPECT_NE(std::string(error.what()).find("recovery blocks are lacking"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(StateOf(s.dir / "recv"), before);
        EXPECT_FALSE(fs::exists(FsPath(join.outputPath)));
    }
    EXPECT_TRUE(ReadFile(s.dir / "recv/unrelated") == PatternBytes(kPieceSize, 99));
}

}  // namespace
}  // namespace tavrin
