// The Join File tab: choosing files, editing the list, the output picker
// and the Join button end to end.
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWindow>
#include <filesystem>
#include <iterator>

#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

using JoinTabTest = WindowTest;

// The caption the window has from the start; only Move Down changes it, so every case without a
// move down expects this.
const QString kTitle = QStringLiteral("Tavrin File Splitter & Joiner. v1.0");

// The row of the selected entry, or -1 when there is none; the list allows one selection at a
// time.
int SelectedRow(const FileListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Each case gets a window and a ScriptedModalUi of its own, so no caption or selection carries
// over from the case before.
TEST_F(JoinTabTest, ListEditing) {
    enum class Action { Up, Down, Remove };
    const QStringList abc = {"/f/a", "/f/b", "/f/c"};
    // Move Down puts the path that took the moved entry's old row into the caption: moving /f/b
    // down in a, b, c leaves a, c, b and shows /f/c. Remove selects row 0 afterwards whenever the
    // list is not empty, even when nothing was selected.
    const struct {
        const char* name;
        QStringList rows;
        int selected;  // -1: none
        Action action;
        QStringList rowsAfter;
        int selectedAfter;
        QString titleAfter;
    } cases[] = {
        {"up on the first row", abc, 0, Action::Up, abc, 0, kTitle},
        {"up on row 2 of 3", abc, 2, Action::Up, {"/f/a", "/f/c", "/f/b"}, 1, kTitle},
        {"up with nothing selected", abc, -1, Action::Up, abc, -1, kTitle},
        {"down on row 1 of 3", abc, 1, Action::Down, {"/f/a", "/f/c", "/f/b"}, 2, "/f/c"},
        {"down on the first row", abc, 0, Action::Down, {"/f/b", "/f/a", "/f/c"}, 1, "/f/b"},
        {"down on the last row", abc, 2, Action::Down, abc, 2, kTitle},
        {"down with nothing selected", abc, -1, Action::Down, abc, -1, kTitle},
        {"remove row 1", abc, 1, Action::Remove, {"/f/a", "/f/c"}, 0, kTitle},
        {"remove the last row", abc, 2, Action::Remove, {"/f/a", "/f/b"}, 0, kTitle},
        {"remove with nothing selected", abc, -1, Action::Remove, abc, 0, kTitle},
        {"remove the only row", {"/f/a"}, 0, Action::Remove, {}, -1, kTitle},
        {"remove from an empty list", {}, -1, Action::Remove, {}, -1, kTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModalUi ui;
        MainWindow window(ui);
        JoinTabView join(window);
        join.fileList->setRows(c.rows);
        join.fileList->setCurrentRow(c.selected);
        // A case without a selection clears it outright, and the assert checks the starting state
        // before the button acts.
        if (c.selected < 0) join.fileList->clearSelection();
        ASSERT_EQ(SelectedRow(join.fileList), c.selected);

        QAbstractButton* button = c.action == Action::Up     ? join.moveUpButton
                                  : c.action == Action::Down ? join.moveDownButton
                                                             : join.removeButton;
        button->click();

        EXPECT_EQ(join.fileList->rows(), c.rowsAfter);
        EXPECT_EQ(SelectedRow(join.fileList), c.selectedAfter);
        EXPECT_EQ(window.windowTitle(), c.titleAfter);
        // None of the moves or removals reports an error, not even on an empty list.
        EXPECT_TRUE(ui.errors.isEmpty());
    }
}

TEST_F(JoinTabTest, MovingAnEntryTwiceKeepsItSelected) {
    join.fileList->setRows({"/f/a", "/f/b", "/f/c"});
    join.fileList->setCurrentRow(0);
    join.moveDownButton->click();
    // b, a, c shows /f/b, then b, c, a shows /f/c.
    join.moveDownButton->click();
    EXPECT_EQ(join.fileList->rows(), (QStringList{"/f/b", "/f/c", "/f/a"}));
    EXPECT_EQ(window.windowTitle(), "/f/c");
    join.moveUpButton->click();
    join.moveUpButton->click();
    EXPECT_EQ(join.fileList->rows(), (QStringList{"/f/a", "/f/b", "/f/c"}));
    // The selection follows the entry back to the top.
    EXPECT_EQ(SelectedRow(join.fileList), 0);
    EXPECT_EQ(window.windowTitle(), "/f/c");  // moving up leaves the caption
}

TEST_F(JoinTabTest, CaptionShowsAMovedPathLiterally) {
    // "[*]" would otherwise be taken for the window's modified mark.
    const QString path = "/f/a[*]b";
    // The window is shown so that it has a QWindow, whose title is what the platform displays.
    window.show();
    join.fileList->setRows({"/f/x", path});
    join.fileList->setCurrentRow(0);
    // /f/x moves down, so the path takes row 0 and goes into the caption.
    join.moveDownButton->click();
    ASSERT_NE(window.windowHandle(), nullptr);
    // The QWindow's title is the text after any handling of the modified mark, so it shows whether
    // the path came through whole.
    EXPECT_EQ(window.windowHandle()->title(), path);
    window.close();
}

TEST_F(JoinTabTest, SelectFilesReplacesTheListAndCancelKeepsIt) {
    // Three answers for three clicks: two lists, then an empty one, which means cancel.
    ui.fileAnswers = {{"/f/1", "/f/2", "/f/3"}, {"/g/9", "/g/8"}, {}};
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), (QStringList{"/f/1", "/f/2", "/f/3"}));
    join.selectFilesButton->click();
    EXPECT_EQ(join.fileList->rows(), (QStringList{"/g/9", "/g/8"}));
    join.selectFilesButton->click();
    // The cancelled third dialog leaves the second list in place.
    EXPECT_EQ(join.fileList->rows(), (QStringList{"/g/9", "/g/8"}));

    ASSERT_EQ(ui.fileDialogCalls.size(), 3u);
    for (const auto& call : ui.fileDialogCalls) {
        EXPECT_EQ(call.kind, FileDialogKind::Open);
        // Every Select Files dialog is an Open dialog that allows several files.
        EXPECT_TRUE(call.settings.multiSelect);
    }

    join.clearListButton->click();
    EXPECT_EQ(join.fileList->count(), 0);
}

// One open dialog serves three pickers and remembers title, multi-selection
// and the last chosen file between them.
TEST_F(JoinTabTest, SharedOpenDialogCarriesItsSettingsBetweenPickers) {
    // Empty answers are cancels; the bySize and byLines input pickers take one file each.
    ui.fileAnswers = {{}, {"/f/data.bin"}, {}, {"/f/notes.txt"}, {"/f/1", "/f/2"}, {}};
    join.selectFilesButton->click();     // never picked yet: default title
    bySize.browseInputButton->click();   // picks /f/data.bin
    join.selectFilesButton->click();     // cancelled
    byLines.browseInputButton->click();  // picks /f/notes.txt
    join.selectFilesButton->click();     // picks two
    join.selectFilesButton->click();     // cancelled

    // Select Files sets no title of its own and shows the one the last picker set, while each
    // picker sets multi-selection for itself. fileName is the last file chosen: the cancel at call
    // 2 leaves /f/data.bin for call 3, and call 5 shows /f/1, the first of the two files picked at
    // call 4.
    const struct {
        QString title;
        bool multiSelect;
        QString fileName;
    } expected[] = {
        {"", true, ""},
        {"Select a file.", false, ""},
        {"Select a file.", true, "/f/data.bin"},
        {"Select a file having text.", false, "/f/data.bin"},
        {"Select a file having text.", true, "/f/notes.txt"},
        {"Select a file having text.", true, "/f/1"},
    };
    // One call is recorded per click, cancels included.
    ASSERT_EQ(ui.fileDialogCalls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        const FileDialogSettings& got = ui.fileDialogCalls[i].settings;
        EXPECT_EQ(got.title, expected[i].title);
        EXPECT_EQ(got.multiSelect, expected[i].multiSelect);
        EXPECT_EQ(got.fileName, expected[i].fileName);
    }
}

TEST_F(JoinTabTest, OutputPickerFillsTheOutputFieldAndCancelKeepsIt) {
    ui.fileAnswers = {{"/f/joined.bin"}, {}};
    join.browseOutputButton->click();
    EXPECT_EQ(join.outputEdit->text(), "/f/joined.bin");
    join.browseOutputButton->click();
    EXPECT_EQ(join.outputEdit->text(), "/f/joined.bin");

    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    // The output picker is a Save dialog, and the first one has no title.
    EXPECT_EQ(ui.fileDialogCalls[0].kind, FileDialogKind::Save);
    EXPECT_EQ(ui.fileDialogCalls[0].settings.title, "");
    // The second dialog offers the output chosen the first time.
    EXPECT_EQ(ui.fileDialogCalls[1].settings.fileName, "/f/joined.bin");
}

TEST_F(JoinTabTest, ListHoldsOneSelectionInRowsOfTheDesignHeight) {
    join.fileList->setRows({"/f/a", "/f/b"});
    EXPECT_EQ(join.fileList->selectionMode(), QAbstractItemView::SingleSelection);
    // Rows are 13 pixels high, measured on the second row.
    EXPECT_EQ(join.fileList->visualItemRect(join.fileList->item(1)).height(), 13);
}

TEST_F(JoinTabTest, ActivationLetsLongPathsScrollSideways) {
    frame.tabs->setCurrentWidget(join.tab);
    window.show();
    join.fileList->setRows({"/f/a", "/f/b"});
    // Until the window is activated the list sets no horizontal extent, so long paths would not
    // scroll.
    EXPECT_EQ(join.fileList->horizontalExtent(), 0);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers the activation at once, so the checks below see its effect.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(join.fileList->horizontalExtent(), 1000);
    // Rows are at least as wide as the extent, which gives the scroll bar room to move.
    EXPECT_GE(join.fileList->visualItemRect(join.fileList->item(0)).width(), 1000);
    EXPECT_GT(join.fileList->horizontalScrollBar()->maximum(), 0);
    window.hide();
}

// The Join button.

class JoinTest : public WindowTest {
  protected:
    // Splits the input with the first tab into out_, 100 bytes a piece.
    std::vector<std::string> SplitIntoPieces(const std::string& contents) {
        // The input and the pieces live in folders of their own, and the output folder is given
        // with a trailing delimiter.
        input_ = in_ / "data.bin";
        WriteFile(input_, contents);
        bySize.inputEdit->setText(Q(input_));
        bySize.outputFolderEdit->setText(Q(out_.Path() + PathDelimiter()));
        bySize.pieceSizeEdit->setText("100");
        // The first unit, which with a size of 100 gives 100-byte pieces.
        bySize.unitCombo->setCurrentIndex(0);
        clickAndWait(bySize.splitButton);
        // A split's notice is "Done" without the join's full stop; clearing it leaves only the
        // join's notices in ui.notices.
        EXPECT_EQ(ui.notices, QStringList{"Done"});
        ui.notices.clear();
        // The pieces in number order, each checked to be named <n>-data.bin-0-<three letters>.
        return PiecesOfSplit(out_.Path(), "data.bin");
    }

    // Separate folders keep the join's output apart from the split's pieces and let
    // joined_.Entries() show only what the join created.
    TempDir in_;
    TempDir out_;
    TempDir joined_;
    std::string input_;
};

TEST_F(JoinTest, PiecesInNumberOrderJoinBackToTheInput) {
    // Twelve pieces, so that number order differs from name order.
    const std::string contents = PatternBytes(1150, 3);
    const std::vector<std::string> pieces = SplitIntoPieces(contents);
    // 1150 bytes at 100 a piece make 11 full pieces and one of 50, so pieces 10 to 12 sort before
    // piece 2 by name.
    ASSERT_EQ(pieces.size(), 12u);
    const std::string output = joined_ / "joined.bin";
    // An output that already exists, so that the join must ask before replacing it.
    WriteFile(output, "old contents that must go");
    ui.fileAnswers = {Q(pieces)};
    join.selectFilesButton->click();
    join.outputEdit->setText(Q(output));

    ui.yesNoAnswers = {true};  // replace it
    clickAndWait(join.joinButton);

    EXPECT_EQ(ui.questions, QStringList{Q(output) + " already exists. Do you want to replace it?"});
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(ReadFile(output), contents);
    // After a success the bar is hidden and back at 0.
    EXPECT_TRUE(frame.progressBar->isHidden());
    EXPECT_EQ(frame.progressBar->value(), 0);
    EXPECT_EQ(join.fileList->rows(), Q(pieces));  // the list stays
}

// A file is replaced only when the user says so: No (the default, and what
// closing the box means) joins nothing and keeps the file.
TEST_F(JoinTest, AnExistingOutputIsAskedAboutAndNoKeepsIt) {
    WriteFile(in_ / "a", "AAA");
    const std::string output = joined_ / "out.bin";
    WriteFile(output, "mine");
    join.fileList->setRows({Q(in_ / "a")});
    join.outputEdit->setText(Q(output));
    // No answer is scripted, so askYesNo returns false, the No a user would give.
    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.questions, QStringList{Q(output) + " already exists. Do you want to replace it?"});
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(ReadFile(output), "mine");
    // No other file, partial or temporary, is left beside it.
    EXPECT_EQ(joined_.Entries(), std::vector<std::string>{"out.bin"});
    EXPECT_TRUE(join.joinButton->isEnabled());  // nothing started
}

// The question about an existing output is only ever followed by the
// join: every refusal comes first, and then no question at all.
TEST_F(JoinTest, RefusalsComeBeforeTheQuestionAboutAnExistingOutput) {
    WriteFile(in_ / "a", "AAA");
    // Pieces 1, 2 and 4 of a split; piece 3 is absent.
    for (const char* n : {"1", "2", "4"}) WriteFile(in_ / (std::string(n) + "-a-0-ABC"), n);
    // The output sits in in_, beside the files, so that a case can list it among them.
    const std::string output = in_ / "out.bin";
    WriteFile(output, "mine");
    struct Case {
        const char* name;
        QStringList rows;
        QString output;
        QString notice;
    };
    std::vector<Case> cases = {
        {"output among the files",
         {Q(in_ / "a"), Q(output)},
         Q(output),
         "Output file cannot be one of the files to join."},
        {"a piece missing",
         {Q(in_ / "1-a-0-ABC"), Q(in_ / "2-a-0-ABC"), Q(in_ / "4-a-0-ABC")},
         Q(output),
         Q("Piece \"" + in_ / "3-a-0-ABC" + "\" is missing.")},
    };
    // A link to one of the files, where the system makes them.
    std::error_code linked;
    // The error_code overload reports a failure instead of throwing where links cannot be made;
    // the link case is then left out.
    std::filesystem::create_symlink(FsPath(in_ / "a"), FsPath(in_ / "link"), linked);
    if (!linked) {
        cases.push_back({"output a link to one of the files",
                         {Q(in_ / "a")},
                         Q(in_ / "link"),
                         "Output file cannot be one of the files to join."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        join.fileList->setRows(c.rows);
        join.outputEdit->setText(c.output);
        ui.notices.clear();
        ui.questions.clear();
        // Yes is scripted so that a question, if one were asked, would let the join replace the
        // output; the checks below would then fail.
        ui.yesNoAnswers = {true};
        clickAndWait(join.joinButton);
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_EQ(ReadFile(output), "mine");
        // Neither the output nor the input has been touched.
        EXPECT_EQ(ReadFile(in_ / "a"), "AAA");
    }
}

TEST_F(JoinTest, ListOrderIsJoinOrder) {
    WriteFile(in_ / "a", "AAA");
    WriteFile(in_ / "b", "BB");
    // The same file may appear twice in the list.
    join.fileList->setRows({Q(in_ / "a"), Q(in_ / "b"), Q(in_ / "a")});
    join.fileList->setCurrentRow(2);
    join.moveUpButton->click();  // a, a, b
    const std::string output = joined_ / "out.bin";
    join.outputEdit->setText(Q(output));
    clickAndWait(join.joinButton);
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    // Joined in list order: AAA, AAA, BB.
    EXPECT_EQ(ReadFile(output), "AAAAAABB");
}

TEST_F(JoinTest, FailedChecksShowTheirNoticeAndCreateNothing) {
    WriteFile(in_ / "a", "AAA");
    for (const char* n : {"1", "2", "4"}) WriteFile(in_ / (std::string(n) + "-a-0-ABC"), n);
    // Each case fails a check before any file is made: no files, an output name without a folder,
    // a folder that does not exist, and a gap in the piece numbers.
    const struct {
        const char* name;
        QStringList rows;
        QString output;
        QString notice;
    } cases[] = {
        {"empty list", {}, Q(joined_ / "out.bin"), "Select some files to join"},
        {"bare output name", {Q(in_ / "a")}, "out.bin", "Can not determine output file/dir."},
        {"output folder missing",
         {Q(in_ / "a")},
         Q(joined_ / "nowhere/out.bin"),
         "Can not determine output file/dir."},
        {"a piece missing",
         {Q(in_ / "1-a-0-ABC"), Q(in_ / "2-a-0-ABC"), Q(in_ / "4-a-0-ABC")},
         Q(joined_ / "out.bin"),
         Q("Piece \"" + in_ / "3-a-0-ABC" + "\" is missing.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        join.fileList->setRows(c.rows);
        join.outputEdit->setText(c.output);
        ui.notices.clear();
        clickAndWait(join.joinButton);
        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_TRUE(ui.errors.isEmpty());
        // joined_ is still empty: no output was created, not even a partial one.
        EXPECT_TRUE(joined_.Entries().empty());
        EXPECT_TRUE(frame.progressBar->isHidden());
    }
}

// Pieces split with recovery data from the first tab, one deleted: chosen
// by their manifest or by their recovery index, the join rebuilds it and
// says so.
TEST_F(JoinTest, AJoinWithADeletedPieceRebuildsItAndSaysSo) {
    // A million bytes in four pieces, with recovery data that can rebuild one of them.
    const std::string contents = PatternBytes(1000000, 4);
    input_ = in_ / "data.bin";
    WriteFile(input_, contents);
    bySize.inputEdit->setText(Q(input_));
    bySize.outputFolderEdit->setText(Q(out_.Path()));
    bySize.pieceSizeEdit->setText("4");
    bySize.unitCombo->setCurrentIndex(bySize.unitCombo->findText("pieces"));
    bySize.recoveryCheck->setChecked(true);
    clickAndWait(bySize.splitButton);
    ASSERT_EQ(ui.notices, QStringList{"Done\nThe recovery data can rebuild 1 lost piece."});
    std::string manifest, index, deleted;
    for (const std::string& name : out_.Entries()) {
        if (name.ends_with(".sha256")) manifest = out_ / name;
        // The index is the .par2 file without ".vol" in its name; the others are recovery volumes.
        if (name.ends_with(".par2") && name.find(".vol") == std::string::npos) index = out_ / name;
        // The second piece is the one deleted.
        if (name.starts_with("2-")) deleted = name;
    }
    std::filesystem::remove(FsPath(out_ / deleted));

    for (const std::string& chosen : {manifest, index}) {
        SCOPED_TRACE(chosen);
        ui.fileAnswers = {{Q(chosen)}};
        join.selectFilesButton->click();
        // Choosing either file fills the list with the pieces still present, three of the four.
        EXPECT_EQ(join.fileList->count(), 3);  // the pieces that are there
        // Outputs are named by the length of the chosen path, so that each pass writes a file of
        // its own and meets no replace question.
        const std::string output = joined_ / ("out-" + std::to_string(chosen.size()) + ".bin");
        join.outputEdit->setText(Q(output));
        ui.notices.clear();
        clickAndWait(join.joinButton);
        EXPECT_EQ(ui.notices, QStringList{Q("Done.\nPiece \"" + deleted +
                                            "\" was rebuilt from the recovery data.")});
        EXPECT_TRUE(ui.errors.isEmpty());
        // EXPECT_TRUE on the comparison, so that a mismatch does not print both million-byte
        // strings.
        EXPECT_TRUE(ReadFile(output) == contents);
        EXPECT_TRUE(frame.progressBar->isHidden());
    }
}

TEST_F(JoinTest, MissingEntryReachesTheErrorBoxAndTheWindowStaysUsable) {
    WriteFile(in_ / "a", "AAA");
    const std::string missing = in_ / "missing";
    const std::string output = joined_ / "out.bin";
    join.fileList->setRows({Q(in_ / "a"), Q(missing)});
    join.outputEdit->setText(Q(output));
    clickAndWait(join.joinButton);

    // The error names the missing path and ends with the system's reason and a full stop.
    EXPECT_EQ(ui.errors, QStringList{Q("Cannot open file \"" + missing + "\". " +
                                       ReasonFor(Failure::NotFound) + ".")});
    EXPECT_TRUE(ui.notices.isEmpty());
    // After the failure the bar stays shown.
    EXPECT_FALSE(frame.progressBar->isHidden());

    // Taking the bad row out lets the join go through.
    join.fileList->setCurrentRow(1);
    // Row 1 is the missing file.
    join.removeButton->click();
    clickAndWait(join.joinButton);
    // No second error: the first is still the only one.
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_EQ(ReadFile(output), "AAA");
    // This time the bar is hidden again.
    EXPECT_TRUE(frame.progressBar->isHidden());
}

}  // namespace
}  // namespace tavrin::testing
