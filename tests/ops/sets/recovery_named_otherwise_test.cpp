// Recovery files beside a manifest under a name of someone's choosing: those
// that describe nothing but the split's pieces serve it; any other set of
// them (the user's own files protected, or the pieces mixed with other
// files) is left alone, read for its description only and never repaired.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/join/join_files.h"
#include "ops/recovery/recovery_create.h"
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

constexpr std::int64_t kPieceSize = 100000;

// Every entry of the folder with its time and contents.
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

// data.bin split with its manifest and no recovery data, beside the user's
// own dot files.
struct Folder {
    Folder() {
        WriteFile(dir / "data.bin", original);
        RecordingProgress progress;
        SplitBySize(dir / "data.bin", kPieceSize, dir.Path(), progress, true);
        fs::remove(FsPath(dir / "data.bin"));
        for (const std::string& path : progress.written) {
            if (path.ends_with(".sha256")) {
                manifest = path;
            } else {
                pieces.push_back({fs::path(FsPath(path)).filename().string(),
                                  static_cast<std::int64_t>(fs::file_size(FsPath(path)))});
            }
        }
        WriteFile(dir / ".bashrc", PatternBytes(30000, 11));
        WriteFile(dir / ".profile", PatternBytes(20000, 12));
    }
    // Recovery files "<stem>.par2" and volumes over these files of the folder.
    void Protect(const std::string& stem, const std::vector<RecoveryPiece>& files) const {
        RecoveryCreateOptions options;
        options.blockSize = 2000;
        options.recoveryBlocks = 60;
        RecordingProgress progress;
        CreateRecoveryFiles(dir.Path(), files, stem, options, progress);
    }
    std::vector<RecoveryPiece> DotFiles() const {
        return {{".bashrc", 30000}, {".profile", 20000}};
    }

    TempDir dir;
    const std::string original = PatternBytes(390000, 5);
    std::vector<RecoveryPiece> pieces;
    std::string manifest;
};

TEST(RecoveryNamedOtherwiseTest, RecoveryFilesOfTheSplitsPiecesAloneServeTheManifest) {
    Folder f;
    // Its own set beside, made first and sorted first: passed over.
    f.Protect("dotfiles", f.DotFiles());
    f.Protect("movie", f.pieces);
    WriteFile(f.dir / ".bashrc", "damaged");
    fs::remove(FsPath(f.dir / f.pieces[1].name));

    const SetFinding finding = FindSet({f.manifest});
    ASSERT_TRUE(finding.set);
    ASSERT_TRUE(finding.set->recovery);
    RecordingProgress progress;
    RecordingNotifier notifier;
    JoinRequest join;
    join.files = {f.manifest};
    join.outputPath = f.dir / "joined.bin";
    ASSERT_TRUE(RequestJoin(join, progress, notifier)) << notifier.messages.back();
    EXPECT_TRUE(ReadFile(join.outputPath) == f.original);
    fs::remove(FsPath(join.outputPath));

    const std::vector<std::string> before = StateOf(f.dir.Path());
    ASSERT_TRUE(RequestRepair(f.manifest, progress, notifier)) << notifier.messages.back();
    EXPECT_TRUE(ReadFile(f.dir / f.pieces[1].name) == f.original.substr(100000, 100000));
    // The one file written is the piece; the damaged dot file is not theirs.
    std::vector<std::string> after = StateOf(f.dir.Path());
    std::erase_if(after,
                  [&](const std::string& s) { return s.starts_with(f.pieces[1].name + " "); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFile(f.dir / ".bashrc"), "damaged");
}

TEST(RecoveryNamedOtherwiseTest, RecoveryFilesOfOtherFilesBesideAManifestAreLeftAlone) {
    const struct {
        const char* what;
        bool mixed;  // the pieces and a dot file in one set
    } cases[] = {{"the user's files alone", false}, {"the pieces with one of the user's", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        std::vector<RecoveryPiece> files = f.DotFiles();
        if (c.mixed) files.insert(files.begin(), f.pieces.begin(), f.pieces.end());
        f.Protect("backup", files);
        fs::remove(FsPath(f.dir / f.pieces[1].name));
        WriteFile(f.dir / ".profile", "damaged");
        const std::vector<std::string> before = StateOf(f.dir.Path());

        const SetFinding finding = FindSet({f.manifest});
        ASSERT_TRUE(finding.set);
        EXPECT_FALSE(finding.set->recovery);
        RecordingProgress progress;
        RecordingNotifier notifier;
        EXPECT_FALSE(RequestRepair(f.manifest, progress, notifier));
        EXPECT_TRUE(notifier.messages.back().starts_with("No recovery data lies beside " + f.manifest +
                                                         ", so nothing can be rebuilt"))
            << notifier.messages.back();
        JoinRequest join;
        join.files = {f.manifest};
        join.outputPath = f.dir / "joined.bin";
        EXPECT_FALSE(RequestJoin(join, progress, notifier));
        EXPECT_EQ(notifier.messages.back(), "Piece \"" + f.pieces[1].name + "\" is missing.");
        EXPECT_EQ(StateOf(f.dir.Path()), before);
    }
}

// Two sets beside that both describe nothing but the pieces' names: a
// stranger's, made of other content under those names and sorted first,
// and the user's own. The one the pieces as they lie agree with serves.
TEST(RecoveryNamedOtherwiseTest, OfTwoSetsOfThePiecesNamesTheOneThePiecesAgreeWithServes) {
    Folder f;
    {
        TempDir elsewhere;
        for (const RecoveryPiece& piece : f.pieces) {
            WriteFile(elsewhere / piece.name,
                      PatternBytes(static_cast<std::size_t>(piece.size), 40));
        }
        RecoveryCreateOptions options;
        options.blockSize = 2000;
        options.recoveryBlocks = 60;
        RecordingProgress progress;
        CreateRecoveryFiles(elsewhere.Path(), f.pieces, "aaa", options, progress);
        for (const auto& entry : fs::directory_iterator(FsPath(elsewhere.Path()))) {
            if (entry.path().extension() == ".par2") {
                fs::copy_file(entry.path(), FsPath(f.dir / entry.path().filename().string()));
            }
        }
    }
    f.Protect("zzz", f.pieces);
    fs::remove(FsPath(f.dir / f.pieces[1].name));

    RecordingProgress progress;
    RecordingNotifier notifier;
    JoinRequest join;
    join.files = {f.manifest};
    join.outputPath = f.dir / "joined.bin";
    ASSERT_TRUE(RequestJoin(join, progress, notifier)) << notifier.messages.back();
    EXPECT_TRUE(ReadFile(join.outputPath) == f.original);
    fs::remove(FsPath(join.outputPath));
    ASSERT_TRUE(RequestRepair(f.manifest, progress, notifier)) << notifier.messages.back();
    EXPECT_TRUE(ReadFile(f.dir / f.pieces[1].name) == f.original.substr(100000, 100000));
}

// A file given with the set that is none of its own is where lost blocks
// may be, with recovery data; without, it is refused as no piece of it.
TEST(RecoveryNamedOtherwiseTest, AFileGivenWithTheSetIsASourceOfBlocksOnlyWithRecoveryData) {
    for (const bool recovery : {true, false}) {
        SCOPED_TRACE(recovery ? "with recovery data" : "without");
        Folder f;
        if (recovery) f.Protect("movie", f.pieces);
        const std::string copy = f.dir / "piece 2, saved";
        fs::copy_file(FsPath(f.dir / f.pieces[1].name), FsPath(copy));
        const SetFinding finding = FindSet({f.manifest, copy});
        if (!recovery) {
            EXPECT_NE(finding.refusal, "");
            continue;
        }
        ASSERT_TRUE(finding.set) << finding.refusal;
        EXPECT_EQ(finding.refusal, "");
        EXPECT_EQ(finding.set->extraSources, std::vector<std::string>{copy});
        EXPECT_EQ(finding.set->pieces.size(), f.pieces.size());
        EXPECT_TRUE(finding.missing.empty());
    }
}

}  // namespace
}  // namespace tavrin
