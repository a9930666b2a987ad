// The repair's own refusals: a path that is no split's, and a lost piece
// that cannot be put back where it lies; each changes nothing.
#include "ops/repair/repair_pieces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// A real split with recovery data lies in the same folder, so the refusal comes from the named
// path alone. The message quotes that path, and no entry of the folder is added or removed.
TEST(RepairPiecesTest, APathThatIsNoSplitsIsNamedAloneAndNothingChanges) {
    TempDir dir;
    WriteFile(dir / "notes.txt", "notes");
    WriteFile(dir / "x.bin", PatternBytes(30000));
    RecordingProgress progress;
    // 30000 bytes into 3 pieces with 50 percent recovery data. These sit beside notes.txt so that
    // the folder holds a split the repair could have found.
    SplitIntoPieces(dir / "x.bin", 3, dir.Path(), progress, true, RecoveryAmount::Percent(50));
    // Names of the folder's entries before the repair. Comparing them afterwards shows nothing was
    // written, renamed or removed.
    const std::vector<std::string> before = dir.Entries();
    RecordingNotifier notifier;
    EXPECT_FALSE(RequestRepair(dir / "notes.txt", progress, notifier));
    // An exact vector match also requires that this be the only notice.
    EXPECT_EQ(notifier.messages,
              std::vector<std::string>{"\"" + dir / "notes.txt" +
                                       "\" is no manifest, piece or recovery file of a split; "
                                       "name the split's <stem>.sha256, one of its pieces or one "
                                       "of its recovery files."});
    EXPECT_EQ(dir.Entries(), before);
}

// A damaged piece is moved aside as <piece>.damaged before it is rebuilt. When that name already
// exists, the repair refuses and neither file is touched.
TEST(RepairPiecesTest, TheNameADamagedPieceWouldBeKeptUnderMustBeFree) {
    TempDir dir;
    WriteFile(dir / "x.bin", PatternBytes(30000));
    RecordingProgress progress;
    SplitIntoPieces(dir / "x.bin", 3, dir.Path(), progress, true, RecoveryAmount::Percent(50));
    // The test takes the first file the split wrote to be a piece.
    const std::string piece = progress.written.front();
    // Seven bytes no longer match what the split wrote, so the repair would treat the piece as
    // damaged.
    WriteFile(piece, "damaged");
    WriteFile(piece + ".damaged", "the user's");
    RecordingNotifier notifier;
    EXPECT_FALSE(RequestRepair(piece, progress, notifier));
    EXPECT_EQ(notifier.messages,
              std::vector<std::string>{"\"" + piece + ".damaged" +
                                       "\" already exists: the damaged piece would be kept under "
                                       "that name. Move it away first."});
    // Both files keep their bytes, which shows the refusal came before any write.
    EXPECT_EQ(ReadFile(piece), "damaged");
    EXPECT_EQ(ReadFile(piece + ".damaged"), "the user's");
}

}  // namespace
}  // namespace tavrin
