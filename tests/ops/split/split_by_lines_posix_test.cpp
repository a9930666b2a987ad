// Split by lines on POSIX systems only: the file system's longest name, a
// file-size limit, an input that other programs change while it is read
// (Windows lets nobody write it meanwhile), and permission bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ops/files/file_errors.h"
#include "ops/split/split_by_lines.h"
#include "tests/ops/split/split_by_lines_scratch.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/open_files.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FileSizeLimit;
using testing::OpenFileCheck;
using testing::PiecesInOrder;
using testing::RecordingProgress;
using testing::ScopedUmask;
using testing::WriteFile;

// Windows drops a dot that ends a name; here it stays, and so does the
// extension it makes.
TEST(SplitByLinesTest, ANameEndingInADotKeepsItsEmptyExtension) {
    Scratch s;
    s.Run("one line\n", 10, "data.");
    std::vector<std::string> names = s.out.Entries();
    ASSERT_EQ(names.size(), 2u);  // the piece and its manifest
    if (names[0].ends_with(".sha256")) std::swap(names[0], names[1]);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(1-data\.-0-[A-O]{3}\.)"))) << names[0];
}

TEST(SplitByLinesTest, PieceThatCannotBeCreatedStopsAfterTheEarlierOnes) {
    // "9-" + name + "-0-ABC" is exactly 255 bytes; piece 10's name is one too long.
    const std::string name(247, 'n');
    Scratch s;
    s.input = s.in / name;
    WriteFile(s.input, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    const OpenFileCheck files;
    try {
        RequestSplitByLines({s.input, s.out.Path(), 1}, s.progress, s.notifier);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Cannot create file \"" + s.out.Path() + "/10-" + name + "-0-", 0), 0u)
            << text;
        const std::string reason = "\". File name too long";
        EXPECT_EQ(text.substr(text.size() - reason.size()), reason) << text;
    }
    const std::vector<std::string> pieces = s.Pieces();
    ASSERT_EQ(pieces.size(), 9u);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k], std::to_string(k) + "\r\n");
    }
    ExpectStoppedByError(s, files);
    EXPECT_EQ(s.progress.positions, std::vector<int>{0});  // all in one block, not done
}

TEST(SplitByLinesTest, FailedWriteKeepsTheWholePiecesOnly) {
    // A short line, then one longer than the limit: piece 1 is whole, piece
    // 2 cannot be and goes.
    const std::string line = TextBytes(7999);
    Scratch s;
    WriteFile(s.input, "short\n" + line + "\n" + line + "\n");
    const OpenFileCheck files;
    std::string error;
    {
        const FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.ok());
        try {
            RequestSplitByLines({s.input, s.out.Path(), 1}, s.progress, s.notifier);
        } catch (const StreamWriteError& e) {
            error = e.what();
        }
    }
    const std::vector<std::string> names = s.out.Entries();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("1-", 0), 0u);
    const std::string second = s.out / ("2" + names[0].substr(1));
    EXPECT_EQ(error, "Stream write error. Cannot write to file \"" + second + "\". File too large");
    EXPECT_EQ(s.Pieces(), std::vector<std::string>{"short\r\n"});
    ExpectStoppedByError(s, files);
}

// Runs a change to the input on disk once the split has read its first
// block, as another program saving or writing that file would.
class InputChangingProgress : public RecordingProgress {
  public:
    explicit InputChangingProgress(std::function<void()> change) : change_(std::move(change)) {}
    void BytesDone(std::int64_t, std::int64_t) override {
        if (change_) std::exchange(change_, nullptr)();
    }

  private:
    std::function<void()> change_;
};

TEST(SplitByLinesTest, InputChangedWhileSplitGivesOneReadingOfItOrAnError) {
    // Numbered lines over three blocks; the change comes after the first.
    std::vector<std::string> lines;
    std::string original;
    for (int i = 0; original.size() < 3 * kBlock; ++i) {
        lines.push_back("line " + std::to_string(i));
        original += lines.back() + "\n";
    }
    const std::string asPieces = CrLfLines(lines);
    struct Case {
        const char* label;
        std::function<void(const std::string& input)> change;
        bool done;  // else a read error
    };
    const Case cases[] = {
        {"appended: the lines it had when opened",
         [](const std::string& input) {
             std::ofstream(input, std::ios::binary | std::ios::app) << "appended\nlines\n";
         },
         true},
        {"saved as a new file under its name: the old lines",
         [](const std::string& input) {
             WriteFile(input + ".new", "other\ntext\n");
             std::filesystem::rename(input + ".new", input);
         },
         true},
        {"saved in place, shorter: the split cannot go on",
         [](const std::string& input) { WriteFile(input, "x\ny\n"); }, false},
        {"emptied", [](const std::string& input) { WriteFile(input, ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        WriteFile(s.input, original);
        const std::string input = s.input;
        InputChangingProgress progress([&c, input] { c.change(input); });
        std::string error;
        try {
            RequestSplitByLines({s.input, s.out.Path(), 1000}, progress, s.notifier);
        } catch (const StreamReadError& e) {
            error = e.what();
        }
        std::string joined;
        for (const std::string& piece : s.Pieces()) joined += piece;
        if (c.done) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(s.notifier.messages, std::vector<std::string>{"Done."});
            EXPECT_TRUE(joined == asPieces) << joined.size() << " of " << asPieces.size();
        } else {
            EXPECT_EQ(error, "Stream read error. Cannot read from file \"" + s.input +
                                 "\". The file got shorter while it was read");
            EXPECT_TRUE(s.notifier.messages.empty());
            // What was written stays: the start of the lines as they were.
            EXPECT_LT(joined.size(), asPieces.size());
            EXPECT_TRUE(asPieces.compare(0, joined.size(), joined) == 0);
        }
    }
}

TEST(SplitByLinesTest, PiecesTakeTheInputsPermissions) {
    const ScopedUmask umask(022);
    Scratch s;
    WriteFile(s.input, "1\n2\n3\n");
    std::filesystem::permissions(s.input, std::filesystem::perms(0600));
    RequestSplitByLines({s.input, s.out.Path(), 1}, s.progress, s.notifier);
    const std::vector<std::string> pieces = PiecesInOrder(s.out.Path());
    ASSERT_EQ(pieces.size(), 3u);
    for (const std::string& piece : pieces) {
        EXPECT_EQ(std::filesystem::status(piece).permissions(), std::filesystem::perms(0600));
    }
}

}  // namespace
}  // namespace tavrin
