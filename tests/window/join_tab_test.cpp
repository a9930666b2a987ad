// The Join File tab: choosing files, editing the list, the output picker
// and the Join button end to end.
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWindow>
#include <iterator>

#include "window_test_support.h"

namespace tavrin::testing {
namespace {

using JoinTabTest = WindowTest;

const QString kTitle = QStringLiteral("Tavrin File Splitter & Joiner. v1.0");

int SelectedRow(const ListBox* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

TEST_F(JoinTabTest, ListEditing) {
    enum class Action { Up, Down, Remove };
    const QStringList abc = {"/f/a", "/f/b", "/f/c"};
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
        TForm1 form(ui);
        form.jListBox1->SetRows(c.rows);
        form.jListBox1->setCurrentRow(c.selected);
        if (c.selected < 0) form.jListBox1->clearSelection();
        ASSERT_EQ(SelectedRow(form.jListBox1), c.selected);

        QAbstractButton* button = c.action == Action::Up     ? form.jSpeedButton2
                                  : c.action == Action::Down ? form.jSpeedButton3
                                                             : form.jSpeedButton4;
        button->click();

        EXPECT_EQ(form.jListBox1->Rows(), c.rowsAfter);
        EXPECT_EQ(SelectedRow(form.jListBox1), c.selectedAfter);
        EXPECT_EQ(form.windowTitle(), c.titleAfter);
        EXPECT_TRUE(ui.errors.isEmpty());
    }
}

TEST_F(JoinTabTest, MovingAnEntryTwiceKeepsItSelected) {
    form.jListBox1->SetRows({"/f/a", "/f/b", "/f/c"});
    form.jListBox1->setCurrentRow(0);
    form.jSpeedButton3->click();
    form.jSpeedButton3->click();
    EXPECT_EQ(form.jListBox1->Rows(), (QStringList{"/f/b", "/f/c", "/f/a"}));
    EXPECT_EQ(form.windowTitle(), "/f/c");
    form.jSpeedButton2->click();
    form.jSpeedButton2->click();
    EXPECT_EQ(form.jListBox1->Rows(), (QStringList{"/f/a", "/f/b", "/f/c"}));
    EXPECT_EQ(SelectedRow(form.jListBox1), 0);
    EXPECT_EQ(form.windowTitle(), "/f/c");  // moving up leaves the caption
}

TEST_F(JoinTabTest, CaptionShowsAMovedPathLiterally) {
    // "[*]" would otherwise be taken for the window's modified mark.
    const QString path = "/f/a[*]b";
    form.show();
    form.jListBox1->SetRows({"/f/x", path});
    form.jListBox1->setCurrentRow(0);
    form.jSpeedButton3->click();
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->title(), path);
    form.close();
}

TEST_F(JoinTabTest, SelectFilesReplacesTheListAndCancelKeepsIt) {
    ui.fileAnswers = {{"/f/1", "/f/2", "/f/3"}, {"/g/9", "/g/8"}, {}};
    form.JBitBtn1->click();
    EXPECT_EQ(form.jListBox1->Rows(), (QStringList{"/f/1", "/f/2", "/f/3"}));
    form.JBitBtn1->click();
    EXPECT_EQ(form.jListBox1->Rows(), (QStringList{"/g/9", "/g/8"}));
    form.JBitBtn1->click();
    EXPECT_EQ(form.jListBox1->Rows(), (QStringList{"/g/9", "/g/8"}));

    ASSERT_EQ(ui.fileDialogCalls.size(), 3u);
    for (const auto& call : ui.fileDialogCalls) {
        EXPECT_EQ(call.kind, FileDialogKind::Open);
        EXPECT_TRUE(call.settings.multiSelect);
    }

    form.jBitBtn2->click();
    EXPECT_EQ(form.jListBox1->count(), 0);
}

// One open dialog serves three pickers and remembers title, multi-selection
// and the last chosen file between them.
TEST_F(JoinTabTest, SharedOpenDialogCarriesItsSettingsBetweenPickers) {
    ui.fileAnswers = {{}, {"/f/data.bin"}, {}, {"/f/notes.txt"}, {"/f/1", "/f/2"}, {}};
    form.JBitBtn1->click();        // never picked yet: default title
    form.SpeedButton1->click();    // picks /f/data.bin
    form.JBitBtn1->click();        // cancelled
    form.TxSpeedButton1->click();  // picks /f/notes.txt
    form.JBitBtn1->click();        // picks two
    form.JBitBtn1->click();        // cancelled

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
    form.jSpeedButton1->click();
    EXPECT_EQ(form.jLabeledEdit1->text(), "/f/joined.bin");
    form.jSpeedButton1->click();
    EXPECT_EQ(form.jLabeledEdit1->text(), "/f/joined.bin");

    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    EXPECT_EQ(ui.fileDialogCalls[0].kind, FileDialogKind::Save);
    EXPECT_EQ(ui.fileDialogCalls[0].settings.title, "");
    EXPECT_EQ(ui.fileDialogCalls[1].settings.fileName, "/f/joined.bin");
}

TEST_F(JoinTabTest, ListHoldsOneSelectionInRowsOfTheDesignHeight) {
    form.jListBox1->SetRows({"/f/a", "/f/b"});
    EXPECT_EQ(form.jListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.jListBox1->visualItemRect(form.jListBox1->item(1)).height(), 13);
}

TEST_F(JoinTabTest, ActivationLetsLongPathsScrollSideways) {
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    form.show();
    form.jListBox1->SetRows({"/f/a", "/f/b"});
    EXPECT_EQ(form.jListBox1->HorizontalExtent(), 0);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
    EXPECT_EQ(form.jListBox1->HorizontalExtent(), 1000);
    EXPECT_GE(form.jListBox1->visualItemRect(form.jListBox1->item(0)).width(), 1000);
    EXPECT_GT(form.jListBox1->horizontalScrollBar()->maximum(), 0);
    form.hide();
}

// The Join button.

class JoinTest : public WindowTest {
  protected:
    // Splits the input with the first tab into out_, 100 bytes a piece.
    std::vector<std::string> SplitIntoPieces(const std::string& contents) {
        input_ = in_ / "data.bin";
        WriteFile(input_, contents);
        form.LabeledEdit1->setText(Q(input_));
        form.LabeledEdit3->setText(Q(out_.Path() + "/"));
        form.LabeledEdit2->setText("100");
        form.ComboBox1->setCurrentIndex(0);
        form.Button1->click();
        EXPECT_EQ(ui.notices, QStringList{"Done"});
        ui.notices.clear();
        return PiecesInNumberOrder(out_, "data.bin");
    }

    static QStringList Rows(const std::vector<std::string>& paths) {
        QStringList rows;
        for (const std::string& path : paths) rows << Q(path);
        return rows;
    }

    TempDir in_;
    TempDir out_;
    TempDir joined_;
    std::string input_;
};

TEST_F(JoinTest, PiecesInNumberOrderJoinBackToTheInput) {
    // Twelve pieces, so that number order differs from name order.
    const std::string contents = PatternBytes(1150, 3);
    const std::vector<std::string> pieces = SplitIntoPieces(contents);
    ASSERT_EQ(pieces.size(), 12u);
    const std::string output = joined_ / "joined.bin";
    WriteFile(output, "old contents that must go");
    ui.fileAnswers = {Rows(pieces)};
    form.JBitBtn1->click();
    form.jLabeledEdit1->setText(Q(output));

    form.jButton1->click();

    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(ReadFile(output), contents);
    EXPECT_TRUE(form.ProgressBar1->isHidden());
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.jListBox1->Rows(), Rows(pieces));  // the list stays
}

TEST_F(JoinTest, ListOrderIsJoinOrder) {
    WriteFile(in_ / "a", "AAA");
    WriteFile(in_ / "b", "BB");
    form.jListBox1->SetRows({Q(in_ / "a"), Q(in_ / "b"), Q(in_ / "a")});
    form.jListBox1->setCurrentRow(2);
    form.jSpeedButton2->click();  // a, a, b
    const std::string output = joined_ / "out.bin";
    form.jLabeledEdit1->setText(Q(output));
    form.jButton1->click();
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_EQ(ReadFile(output), "AAAAAABB");
}

TEST_F(JoinTest, FailedChecksShowTheirNoticeAndCreateNothing) {
    WriteFile(in_ / "a", "AAA");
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.jListBox1->SetRows(c.rows);
        form.jLabeledEdit1->setText(c.output);
        ui.notices.clear();
        form.jButton1->click();
        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_TRUE(ui.errors.isEmpty());
        EXPECT_TRUE(joined_.Entries().empty());
        EXPECT_TRUE(form.ProgressBar1->isHidden());
    }
}

TEST_F(JoinTest, MissingEntryReachesTheErrorBoxAndTheWindowStaysUsable) {
    WriteFile(in_ / "a", "AAA");
    const std::string missing = in_ / "missing";
    const std::string output = joined_ / "out.bin";
    form.jListBox1->SetRows({Q(in_ / "a"), Q(missing)});
    form.jLabeledEdit1->setText(Q(output));
    form.jButton1->click();

    EXPECT_EQ(ui.errors,
              QStringList{Q("Cannot open file \"" + missing + "\". No such file or directory.")});
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_FALSE(form.ProgressBar1->isHidden());

    // Taking the bad row out lets the join go through.
    form.jListBox1->setCurrentRow(1);
    form.jSpeedButton4->click();
    form.jButton1->click();
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.notices, QStringList{"Done."});
    EXPECT_EQ(ReadFile(output), "AAA");
    EXPECT_TRUE(form.ProgressBar1->isHidden());
}

}  // namespace
}  // namespace tavrin::testing
