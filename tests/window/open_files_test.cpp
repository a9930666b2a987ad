// Files given to the program, as a file manager's "Open with" gives them:
// which arguments are files for the window rather than a command, and what
// the window does with them.
#include <QDir>
#include <filesystem>
#include <vector>

#include "launcher/files_to_open.h"
#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

// Runs with the current folder set to folder, as a shell's would be.
class CurrentFolder {
  public:
    // The folder in force before is saved first, so the destructor can put it back when the object
    // leaves scope, even when an ASSERT ends the test early.
    explicit CurrentFolder(const std::string& folder) : m_previous(QDir::currentPath()) {
        QDir::setCurrent(Q(folder));
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

  private:
    // The path as QDir::currentPath gave it, handed back to QDir::setCurrent unchanged.
    QString m_previous;
};

TEST(FilesToOpenTest, ExistingPathsAreFilesAndEverythingElseACommand) {
    TempDir dir;
    WriteFile(dir / "data.bin", "x");
    WriteFile(dir / "split", "a file named like a command");
    // From here "data.bin" and "split" name real files in dir, so the cases below test bare names
    // as well as absolute paths.
    const CurrentFolder here(dir.Path());
    const std::string file = dir / "data.bin";
    const std::string missing = dir / "gone.bin";
    // Each row is the arguments after the program name and whether AreFilesToOpen must take them
    // as files. One existing path is enough ({missing, file}) and an option makes a command
    // ({file, "-q"}). A leading command word wins even though a file named "split" exists here,
    // while "./split" is read as a path.
    const struct {
        std::vector<std::string> arguments;
        bool files;
    } cases[] = {
        {{}, false},
        {{file}, true},
        {{"data.bin"}, true},
        {{dir.Path()}, true},  // the window leaves a folder out
        {{missing, file}, true},
        {{missing}, false},
        {{file, "-q"}, false},
        {{"--version"}, false},
        {{"split", "data.bin"}, false},
        {{"split", "-b", "1", file}, false},
        {{"join", file, file}, false},
        {{"check", file}, false},
        {{"repair", file}, false},
        {{"./split"}, true},
    };
    for (const auto& c : cases) {
        // The program name goes first, as main receives it, and the count includes it; the
        // pointers stay valid because c.arguments outlives the call.
        std::vector<const char*> argv = {"tavrin"};
        for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
        EXPECT_EQ(AreFilesToOpen(static_cast<int>(argv.size()), argv.data()), c.files)
            << ::testing::PrintToString(c.arguments);
    }
}

using OpenFilesTest = WindowTest;

TEST_F(OpenFilesTest, OneFileIsTheInputOfSplitBinaryFileAsItsPickerMakesIt) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(1536));
    // Starting on the Join tab makes the switch to the size tab visible.
    frame.tabs->setCurrentWidget(join.tab);
    // The missing file and the folder come first and are passed over; only data.bin is used.
    window.openFiles({Q(dir / "gone.bin"), Q(dir.Path()), Q(dir / "data.bin")});

    EXPECT_EQ(frame.tabs->currentWidget(), bySize.tab);
    EXPECT_EQ(bySize.inputEdit->text(), Q(dir / "data.bin"));
    // 1536 bytes is 1536 / 1024 = 1.5 KB.
    EXPECT_EQ(bySize.sizeLabel->text(), "[Size: 1.5 KB]");
    // The output folder is the file's own folder, ending in the path delimiter.
    EXPECT_EQ(bySize.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));
    EXPECT_EQ(join.fileList->count(), 0);
    EXPECT_EQ(byLines.inputEdit->text(), "");
    // Everything is filled as the picker would fill it, but no dialog is opened and nothing is
    // announced.
    EXPECT_TRUE(ui.fileDialogCalls.empty());
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(OpenFilesTest, ARelativePathIsTakenFromTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir / "data.bin", "x");
    const CurrentFolder here(dir.Path());
    window.openFiles({QStringLiteral("data.bin")});
    EXPECT_EQ(bySize.inputEdit->text(), Q(dir / "data.bin"));
    EXPECT_EQ(bySize.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));
}

TEST_F(OpenFilesTest, SeveralFilesFillTheJoinListInPieceOrder) {
    TempDir in;
    TempDir out;
    // 11 * 1024 - 7 = 11257 bytes, which the assertion below confirms comes out as eleven pieces:
    // ten whole kilobytes and a last one of 1017 bytes.
    const std::string original = PatternBytes(11 * 1024 - 7);
    WriteFile(in / "data.bin", original);
    const std::vector<std::string> pieces = splitIntoKilobytes(in, "data.bin", out);
    // The split announced its own notice; clearing it leaves only what openFiles says for the
    // check below.
    ui.notices.clear();
    ASSERT_EQ(pieces.size(), 11u);

    // A file manager passes them in name order: 1, 10, 11, 2, ...
    QStringList nameOrder = {Q(out / "gone.bin")};
    // A missing path leads the list, then the pieces as the folder lists them; openFiles has to
    // drop the one and put the rest in number order.
    for (const std::string& name : out.Entries()) nameOrder << Q(out / name);
    window.openFiles(nameOrder);

    // pieces is in number order as the split returned it, so it is the expected order of the rows.
    const QStringList numberOrder = Q(pieces);
    EXPECT_EQ(frame.tabs->currentWidget(), join.tab);
    EXPECT_EQ(join.fileList->rows(), numberOrder);
    EXPECT_TRUE(ui.notices.isEmpty());

    join.outputEdit->setText(Q(in / "joined.bin"));
    // Joining the reordered list must give back every original byte.
    clickAndWait(join.joinButton);
    EXPECT_EQ(ReadFile(in / "joined.bin"), original);
}

TEST_F(OpenFilesTest, AManifestAloneFillsTheJoinListWithItsPieces) {
    TempDir in;
    TempDir out;
    WriteFile(in / "data.bin", PatternBytes(3 * 1024));
    const std::vector<std::string> pieces = splitIntoKilobytes(in, "data.bin", out);
    ASSERT_EQ(pieces.size(), 4u);  // three whole KB and the empty last piece
    std::string manifest;
    // The manifest is the .sha256 file among the split's output; the assertion stops the test if
    // none was written.
    for (const std::string& name : out.Entries()) {
        if (name.ends_with(".sha256")) manifest = out / name;
    }
    ASSERT_FALSE(manifest.empty());

    window.openFiles({Q(manifest)});
    const QStringList numberOrder = Q(pieces);
    EXPECT_EQ(frame.tabs->currentWidget(), join.tab);
    EXPECT_EQ(join.fileList->rows(), numberOrder);
    // The proposed output is the original's name in the pieces' folder.
    EXPECT_EQ(join.outputEdit->text(), Q(out / "data.bin"));
}

// A recovery file stands for its split's pieces as their manifest does,
// with or without a manifest beside it: the list holds the pieces it joins.
TEST_F(OpenFilesTest, ARecoveryFileAloneGoesToTheJoinTab) {
    for (const bool withManifest : {true, false}) {
        SCOPED_TRACE(withManifest ? "with its manifest" : "alone");
        // Cleared on each pass so the check at the end sees only what this pass's openFiles wrote.
        join.outputEdit->clear();
        TempDir in;
        TempDir out;
        WriteFile(in / "data.bin", PatternBytes(400000));
        bySize.inputEdit->setText(Q(in / "data.bin"));
        bySize.outputFolderEdit->setText(Q(out.Path()));
        // Four pieces, with recovery files written beside them.
        bySize.pieceSizeEdit->setText("4");
        bySize.unitCombo->setCurrentIndex(bySize.unitCombo->findText("pieces"));
        bySize.recoveryCheck->setChecked(true);
        clickAndWait(bySize.splitButton);
        std::string index;
        QStringList pieces;
        // Sorts the output: the recovery index is the .par2 without ".vol" in its name, and the
        // pieces are everything that is neither .par2 nor .sha256. On the pass without a manifest,
        // the .sha256 is deleted so only the index can lead to the pieces.
        for (const std::string& name : out.Entries()) {
            if (name.ends_with(".sha256") && !withManifest) {
                std::filesystem::remove(FsPath(out / name));
            } else if (name.ends_with(".par2") && name.find(".vol") == std::string::npos) {
                index = out / name;
            } else if (!name.ends_with(".par2") && !name.ends_with(".sha256")) {
                pieces << Q(out / name);
            }
        }
        // Only the recovery index is opened.
        window.openFiles({Q(index)});
        EXPECT_EQ(frame.tabs->currentWidget(), join.tab);
        EXPECT_EQ(join.fileList->rows(), pieces);
        EXPECT_EQ(join.outputEdit->text(), Q(out / "data.bin"));
    }
}

TEST_F(OpenFilesTest, PathsThatNameNoFileChangeNothingAndSayNothing) {
    TempDir dir;
    // A missing file, a folder and another missing file, then an empty list: none of these names a
    // file to open.
    window.openFiles({Q(dir / "gone.bin"), Q(dir.Path()), Q(dir / "gone2.bin")});
    window.openFiles({});
    // The tab stays where it is and every field, the size label and the Join list stay empty, with
    // no message.
    EXPECT_EQ(frame.tabs->currentWidget(), bySize.tab);
    EXPECT_EQ(bySize.inputEdit->text(), "");
    EXPECT_EQ(bySize.outputFolderEdit->text(), "");
    EXPECT_EQ(bySize.sizeLabel->text(), "");
    EXPECT_EQ(join.fileList->count(), 0);
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());
}

}  // namespace
}  // namespace tavrin::testing
