// Split by size on POSIX systems only: permission bits and the umask, a
// file-size limit, and the file system's longest name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/split/split_by_size.h"
#include "tests/ops/split/split_by_size_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FileSizeLimit;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::RecordingNotifier;
using testing::ScopedUmask;
using testing::TempDir;
using testing::WriteFile;

// With a umask of 022 the pieces keep the input's permission bits less the group and other write
// bits: 0600 and 0640 pass unchanged, while 0666 & ~022 gives 0644. A 25-byte input cut every 10
// bytes gives pieces of 10, 10 and 5 bytes, hence three pieces.
TEST_F(SplitBySizeTest, PiecesTakeTheInputsPermissionsLessTheUmask) {
    const ScopedUmask umask(022);
    const struct {
        unsigned input;
        unsigned pieces;
    } cases[] = {
        {0600, 0600},  // a private file stays private
        {0640, 0640},
        {0666, 0644},  // the umask still applies
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Fresh folders for each case, so that only the pieces of this case are counted and
        // checked; progress_ is the fixture's and gathers reports across all cases.
        TempDir in, out;
        WriteFile(in / "in.bin", PatternBytes(25));
        std::filesystem::permissions(in / "in.bin", std::filesystem::perms(c.input));
        RecordingNotifier notifier;
        RequestSplitBySize({in / "in.bin", out.Path(), "10", SizeUnit::Bytes}, progress_, notifier);
        const std::vector<std::string> pieces = PiecesInOrder(out.Path());
        ASSERT_EQ(pieces.size(), 3u);
        for (const std::string& piece : pieces) {
            EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(piece).permissions()),
                      c.pieces);
        }
    }
}

// With 100 bytes cut every 10 bytes, pieces 1 to 9 have one-digit numbers and fit; piece 10 adds a
// digit, making the name 256 bytes, and its creation fails.
TEST_F(SplitBySizeTest, PieceThatCannotBeCreatedStopsAfterTheEarlierOnes) {
    // "9-" + name + "-0-ABC" is exactly 255 bytes; piece 10's name is one too long.
    const std::string name(247, 'n');
    WriteFile(in_ / name, PatternBytes(100));
    try {
        RequestSplitBySize({in_ / name, out_.Path(), "10", SizeUnit::Bytes}, progress_, notifier_);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        const std::string text = e.what();
        // rfind(prefix, 0) == 0 is a starts-with test; the name's random tail can't be known, so
        // only its start and the system's reason at the end are checked.
        EXPECT_EQ(text.rfind("Cannot create file \"" + out_.Path() + "/10-" + name + "-0-", 0), 0u)
            << text;
        const std::string reason = "\". File name too long";
        EXPECT_EQ(text.substr(text.size() - reason.size()), reason) << text;
    }
    // The nine earlier pieces stay, no notice is given, and the bar is left showing at 90, nine
    // tenths of the input.
    EXPECT_EQ(out_.Entries().size(), 9u);
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_TRUE(progress_.visible);
    EXPECT_EQ(progress_.positions.back(), 90);
}

// An 8000-byte piece can't be finished under a 6000-byte file-size limit, so the very first piece
// fails while it is being written.
TEST_F(SplitBySizeTest, FailedWriteRemovesThePieceItCouldNotFinish) {
    WriteFile(in_ / "in.bin", PatternBytes(20000));
    std::string error;
    {
        // The limit holds only inside this block, so the checks below run without it; ok() false
        // means it could not be set and the test stops.
        const FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        try {
            RequestSplitBySize({in_ / "in.bin", out_.Path(), "8000", SizeUnit::Bytes}, progress_,
                               notifier_);
        } catch (const StreamWriteError& e) {
            error = e.what();
        }
    }
    const std::string start =
        "Stream write error. Cannot write to file \"" + out_.Path() + "/1-in.bin-0-";
    EXPECT_EQ(error.rfind(start, 0), 0u) << error;
    const std::string reason = "\". File too large";
    ASSERT_GT(error.size(), reason.size());
    EXPECT_EQ(error.substr(error.size() - reason.size()), reason) << error;
    // The half-written first piece is removed and nothing else was made, no manifest either, so
    // the output folder ends empty.
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(out_.Entries().empty());
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_TRUE(progress_.visible);
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// Recovery data names the pieces in its files: an input whose name holds a
// control character (which only POSIX systems allow) is refused before any
// piece is written, not after all of them.
TEST(SplitWithRecoveryTest, AnInputNamedWithAControlCharacterIsRefusedFirst) {
    TempDir in, out;
    // The name holds a newline and an escape character; the notice shows them escaped as \x0a and
    // \x1b.
    const std::string input = in / "a\nb\x1b.bin";
    WriteFile(input, PatternBytes(40000, 3));
    // Both forms of naming are refused the same way; the one output folder is shared, and its
    // being empty after each pass shows that nothing was written.
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered);
        SplitBySizeRequest request{input, out.Path(), "10000", SizeUnit::Bytes};
        request.recovery = RecoveryAmount::LostPieces(1);
        request.numbered = numbered;
        testing::RecordingProgress progress;
        RecordingNotifier notifier;
        EXPECT_FALSE(RequestSplitBySize(request, progress, notifier));
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0],
                  "Recovery data cannot name pieces of \"a\\x0ab\\x1b.bin\": the name holds a "
                  "character it may not hold.");
        EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
    }
}

}  // namespace
}  // namespace tavrin
