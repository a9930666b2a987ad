// Another tool's numbered pieces in the window: any one of them, or their
// checksum list, fills the Join list with the set in number order and
// proposes the original's name; the join verifies them against the list
// and says so when nothing vouches for them.
#include <cstdio>
#include <filesystem>

#include "ops/checksums/digest.h"
#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

std::string Md5Of(const std::string& bytes) {
    Digest digest(DigestKind::Md5);
    digest.Update(bytes.data(), bytes.size());
    return digest.HexDigest();
}

class NumberedSetsWindowTest : public WindowTest {
  protected:
    // data.bin cut into twelve pieces, data.bin.001 to data.bin.012 (so
    // that number order differs from no order a dialog might give); with
    // md5sum's list of them beside, when asked for.
    void Receive(bool withList) {
        for (int i = 0; i < 12; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "data.bin.%03d", i + 1);
            const std::string piece = original_.substr(static_cast<std::size_t>(i) * 100, 100);
            WriteFile(dir_ / name, piece);
            pieces_.push_back(dir_ / name);
            list_ += Md5Of(piece) + "  " + name + "\n";
        }
        if (withList) WriteFile(dir_ / "data.bin.md5", list_);
    }

    TempDir dir_;
    const std::string original_ = PatternBytes(1150, 9);
    std::vector<std::string> pieces_;
    std::string list_;
};

TEST_F(NumberedSetsWindowTest, OnePieceChosenFillsTheListWithItsSetAndNamesTheOriginal) {
    Receive(false);
    ui.fileAnswers = {{Q(pieces_[4])}};
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), Q(pieces_));
    EXPECT_EQ(join.outputEdit->text(), Q(dir_ / "data.bin"));

    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.notices, QStringList{"Done.\nNo checksum file lies beside the pieces: they were "
                                      "joined without being verified."});
    EXPECT_TRUE(ReadFile(dir_ / "data.bin") == original_);
}

TEST_F(NumberedSetsWindowTest, OpenedAloneAPieceGoesToTheJoinTab) {
    Receive(false);
    window.openFiles({Q(pieces_[0])});
    EXPECT_EQ(frame.tabs->currentWidget(), join.tab);
    EXPECT_EQ(join.fileList->rows(), Q(pieces_));
}

TEST_F(NumberedSetsWindowTest, TheListVouchesAndADamagedPieceStopsTheJoin) {
    Receive(true);
    ui.fileAnswers = {{Q(dir_ / "data.bin.md5")}};
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), Q(pieces_));  // the list is read, not joined

    std::string bytes = ReadFile(pieces_[7]);
    bytes[5] ^= 1;
    WriteFile(pieces_[7], bytes);
    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.errors,
              QStringList{Q("Piece \"" + pieces_[7] + "\" is damaged: its checksum differs from " +
                            (dir_ / "data.bin.md5") + ".")});
    EXPECT_FALSE(std::filesystem::exists(FsPath(dir_ / "data.bin")));
}

// A list the pieces alone would not lead the join to stays in the list,
// so that the join verifies against it.
TEST_F(NumberedSetsWindowTest, AListNamedOtherwiseStaysInTheListAndVouches) {
    Receive(false);
    WriteFile(dir_ / "checksums.md5", list_);
    ui.fileAnswers = {{Q(pieces_[2]), Q(dir_ / "checksums.md5")}};
    join.selectFilesButton->click();
    std::vector<std::string> rows = pieces_;
    rows.push_back(dir_ / "checksums.md5");
    EXPECT_EQ(join.fileList->rows(), Q(rows));

    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(ReadFile(dir_ / "data.bin") == original_);
}

// A gap is refused before anything is asked or written.
TEST_F(NumberedSetsWindowTest, AMissingPieceIsRefusedBeforeTheQuestion) {
    Receive(false);
    std::filesystem::remove(FsPath(pieces_[9]));
    WriteFile(dir_ / "data.bin", "mine");
    ui.fileAnswers = {{Q(pieces_[0])}};
    join.selectFilesButton->click();
    ui.yesNoAnswers = {true};
    clickAndWait(join.joinButton);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(ui.notices, QStringList{Q("Piece \"" + pieces_[9] + "\" is missing.")});
    EXPECT_EQ(ReadFile(dir_ / "data.bin"), "mine");
}

}  // namespace
}  // namespace tavrin::testing
