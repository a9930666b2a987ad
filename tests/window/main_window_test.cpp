// The window frame and the Split Binary File tab: design values, keyboard
// order, the pickers and the Split button end to end.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <algorithm>
#include <optional>
#include <set>

#include "window_test_support.h"

namespace tavrin::testing {
namespace {

using MainWindowTest = WindowTest;

// A caption as shown: "&" marks an accelerator and is not drawn.
QString Shown(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

TEST_F(MainWindowTest, StartsWithTheDesignValues) {
    EXPECT_EQ(form.windowTitle(), "Tavrin File Splitter & Joiner. v1.0");
    EXPECT_EQ(form.size(), QSize(455, 421));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_EQ(form.geometry().center(), screen->availableGeometry().center());
    }

    ASSERT_EQ(form.PageControl1->count(), 3);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    EXPECT_EQ(form.PageControl1->tabText(0), "Split Binary File");
    EXPECT_EQ(form.PageControl1->tabText(1), "Split Text File");
    EXPECT_EQ(form.PageControl1->tabText(2), "Join File");
    EXPECT_EQ(form.PageControl1->widget(1), form.TabSheet2);
    EXPECT_EQ(form.PageControl1->widget(2), form.TabSheet3);

    ASSERT_EQ(form.ComboBox1->count(), 4);
    const QStringList units = {"B", "KB", "MB", "GB"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form.ComboBox1->itemText(i), units[i]);
    EXPECT_EQ(form.ComboBox1->currentText(), "KB");
    EXPECT_FALSE(form.ComboBox1->isEditable());

    EXPECT_TRUE(form.ProgressBar1->isHidden());
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    EXPECT_EQ(form.ProgressBar1->maximum(), 100);

    EXPECT_EQ(form.Button2->text(), "E&xit");
    EXPECT_EQ(form.Button1->text(), "&Split");
    EXPECT_EQ(form.TxButton1->text(), "&Split");
    EXPECT_EQ(form.JBitBtn1->text(), "&Select Files");
    EXPECT_EQ(form.jBitBtn2->text(), "Clear &List");
    EXPECT_EQ(form.jButton1->text(), "&Join");
    EXPECT_EQ(form.Label2->text(), "About");
    EXPECT_EQ(form.Label4->text(), "Binary");
    EXPECT_EQ(form.Label5->text(), "Text File");
    EXPECT_EQ(form.Label3->text(), "Lines Per File");
    EXPECT_EQ(form.Label1->text(), "");
    EXPECT_EQ(form.Label4->font().pixelSize(), 21);
    EXPECT_EQ(form.Label5->font().pixelSize(), 21);

    for (LabeledEdit* edit : {form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3,
                              form.TxLabeledEdit1, form.TxLabeledEdit2, form.jLabeledEdit1}) {
        EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
    }
    EXPECT_EQ(form.TxSpinEdit1->Value(), 10);
    EXPECT_EQ(form.jListBox1->count(), 0);

    EXPECT_EQ(form.OpenDialog1.title, "");
    EXPECT_EQ(form.SaveDialog1.title, "");
}

TEST_F(MainWindowTest, ControlsSitAtTheirDesignPlaces) {
    const struct {
        QWidget* widget;
        QRect geometry;
    } cases[] = {
        {form.PageControl1, {31, 16, 393, 364}},  {form.ProgressBar1, {35, 400, 384, 16}},
        {form.Button2, {133, 324, 189, 33}},      {form.LabeledEdit1, {21, 40, 265, 21}},
        {form.SpeedButton1, {297, 40, 23, 22}},   {form.LabeledEdit3, {23, 84, 265, 21}},
        {form.SpeedButton2, {297, 81, 23, 22}},   {form.LabeledEdit2, {23, 129, 121, 21}},
        {form.ComboBox1, {156, 129, 49, 21}},     {form.Label4, {163, 163, 60, 24}},
        {form.Button1, {146, 194, 93, 25}},       {form.TxLabeledEdit1, {21, 40, 265, 21}},
        {form.TxSpeedButton1, {297, 40, 23, 22}}, {form.TxLabeledEdit2, {23, 84, 265, 21}},
        {form.TxSpeedButton2, {297, 81, 23, 22}}, {form.TxSpinEdit1, {25, 129, 65, 22}},
        {form.Label5, {153, 163, 80, 24}},        {form.TxButton1, {146, 194, 93, 25}},
        {form.JBitBtn1, {42, 4, 89, 25}},         {form.jBitBtn2, {142, 4, 89, 25}},
        {form.jButton1, {242, 4, 89, 25}},        {form.jLabeledEdit1, {42, 50, 281, 21}},
        {form.jSpeedButton1, {329, 50, 23, 22}},  {form.jListBox1, {42, 83, 310, 184}},
        {form.jSpeedButton2, {7, 114, 28, 28}},   {form.jSpeedButton3, {7, 148, 28, 28}},
        {form.jSpeedButton4, {7, 182, 28, 28}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
    }
    EXPECT_EQ(form.Label2->pos(), QPoint(383, 382));
    EXPECT_EQ(form.Label1->pos(), QPoint(208, 64));
    EXPECT_EQ(form.Label3->pos(), QPoint(24, 112));

    // Each tab's controls lie on its own page.
    for (QWidget* w : {static_cast<QWidget*>(form.LabeledEdit1),
                       static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Label1)}) {
        EXPECT_EQ(w->parentWidget(), form.TabSheet1);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(form.TxLabeledEdit1), static_cast<QWidget*>(form.TxSpinEdit1),
          static_cast<QWidget*>(form.TxButton1)}) {
        EXPECT_EQ(w->parentWidget(), form.TabSheet2);
    }
    for (QWidget* w : {static_cast<QWidget*>(form.jListBox1), static_cast<QWidget*>(form.jButton1),
                       static_cast<QWidget*>(form.jSpeedButton4)}) {
        EXPECT_EQ(w->parentWidget(), form.TabSheet3);
    }
}

TEST_F(MainWindowTest, ExitShowsAboveTheTabsOnEveryTab) {
    form.show();
    const QPoint centre = form.Button2->geometry().center();
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
        form.PageControl1->setCurrentIndex(tab);
        EXPECT_EQ(form.childAt(centre), form.Button2) << "tab " << tab;
    }
    form.close();
}

TEST_F(MainWindowTest, EditLabelsSitAboveTheirEditsAndFocusThem) {
    const struct {
        LabeledEdit* edit;
        const char* caption;
    } cases[] = {
        {form.LabeledEdit1, "Input Filename"},     {form.LabeledEdit3, "Output Directory"},
        {form.LabeledEdit2, "Split Size"},         {form.TxLabeledEdit1, "Input Filename"},
        {form.TxLabeledEdit2, "Output Directory"}, {form.jLabeledEdit1, "Output Filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        QLabel* label = c.edit->EditLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->buddy(), c.edit);
        EXPECT_EQ(label->parentWidget(), c.edit->parentWidget());
        EXPECT_EQ(label->x(), c.edit->x());
        EXPECT_EQ(label->y() + label->height() + 3, c.edit->y());
    }
    EXPECT_EQ(form.Label3->buddy(), form.TxSpinEdit1);
}

TEST_F(MainWindowTest, SpeedButtonsTakeNoFocus) {
    for (QToolButton* button :
         {form.SpeedButton1, form.SpeedButton2, form.TxSpeedButton1, form.TxSpeedButton2,
          form.jSpeedButton1, form.jSpeedButton2, form.jSpeedButton3, form.jSpeedButton4}) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, NoCaptionIsClipped) {
    std::vector<std::pair<QWidget*, QString>> captions = {
        {form.Label2, form.Label2->text()},
        {form.Label4, form.Label4->text()},
        {form.Label5, form.Label5->text()},
        {form.Label3, form.Label3->text()},
        {form.Button1, form.Button1->text()},
        {form.Button2, form.Button2->text()},
        {form.TxButton1, form.TxButton1->text()},
        {form.JBitBtn1, form.JBitBtn1->text()},
        {form.jBitBtn2, form.jBitBtn2->text()},
        {form.jButton1, form.jButton1->text()},
        {form.SpeedButton1, form.SpeedButton1->text()},
    };
    for (LabeledEdit* edit : {form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3,
                              form.TxLabeledEdit1, form.TxLabeledEdit2, form.jLabeledEdit1}) {
        captions.emplace_back(edit->EditLabel(), edit->EditLabel()->text());
    }
    for (const auto& [widget, caption] : captions) {
        const int needed = widget->fontMetrics().horizontalAdvance(Shown(caption));
        EXPECT_LE(needed, widget->width())
            << widget->objectName().toStdString() << " \"" << caption.toStdString() << "\"";
    }

    // All three tabs show in full, without scroll arrows.
    QTabBar* tabs = form.PageControl1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), tabs->tabRect(i).width())
            << tabs->tabText(i).toStdString();
    }
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), form.PageControl1->width());
}

TEST_F(MainWindowTest, KeyboardOrderFollowsTheDesign) {
    const std::vector<QWidget*> expected = {
        form.PageControl1, form.LabeledEdit1, form.ComboBox1,      form.LabeledEdit2,
        form.Button1,      form.LabeledEdit3, form.TxLabeledEdit1, form.TxLabeledEdit2,
        form.TxSpinEdit1,  form.TxButton1,    form.jListBox1,      form.jLabeledEdit1,
        form.JBitBtn1,     form.jButton1,     form.jBitBtn2,       form.ProgressBar1,
        form.Button2,
    };
    // Walk the whole ring once and keep the named controls in the order met.
    std::vector<QWidget*> met;
    QWidget* w = form.PageControl1;
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) met.push_back(w);
        w = w->nextInFocusChain();
    } while (w != form.PageControl1 && met.size() <= 2 * expected.size());

    auto names = [](const std::vector<QWidget*>& widgets) {
        std::vector<std::string> result;
        for (QWidget* widget : widgets) result.push_back(widget->objectName().toStdString());
        return result;
    };
    EXPECT_EQ(names(met), names(expected));
}

// Alt with a caption's marked letter presses the button. "&Split" on both
// split tabs and "&Select Files" share Alt+S: only the shown tab's may answer.
TEST_F(MainWindowTest, AcceleratorsPressTheShownTabsButton) {
    form.show();
    form.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &form);
    const std::vector<QAbstractButton*> all = {form.Button1,  form.TxButton1, form.JBitBtn1,
                                               form.jBitBtn2, form.jButton1,  form.Button2};
    const struct {
        int tab;
        int key;
        QAbstractButton* pressed;
    } cases[] = {
        {0, Qt::Key_S, form.Button1},  {1, Qt::Key_S, form.TxButton1},
        {2, Qt::Key_S, form.JBitBtn1}, {2, Qt::Key_L, form.jBitBtn2},
        {2, Qt::Key_J, form.jButton1}, {1, Qt::Key_X, form.Button2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed->objectName().toStdString());
        form.PageControl1->setCurrentIndex(c.tab);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::AltModifier);
        QCoreApplication::sendEvent(form.focusWidget() ? form.focusWidget() : &form, &press);
        // A pressed button shows down at once and clicks a moment later.
        for (QAbstractButton* button : all) {
            EXPECT_EQ(button->isDown(), button == c.pressed) << button->objectName().toStdString();
            button->setDown(false);
        }
    }
    form.hide();
}

// Split Binary File: the input picker.

TEST_F(MainWindowTest, PickingTheInputFillsPathSizeAndOutputFolder) {
    TempDir dir;
    const std::string input = dir / "data.bin";
    WriteFile(input, PatternBytes(1536));
    // The join tab's picker leaves multi-selection on; this picker turns it off.
    ui.fileAnswers = {{}, {Q(input)}};
    form.JBitBtn1->click();
    form.SpeedButton1->click();

    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    const auto& call = ui.fileDialogCalls[1];
    EXPECT_EQ(call.kind, FileDialogKind::Open);
    EXPECT_FALSE(call.settings.multiSelect);
    EXPECT_EQ(call.settings.title, "Select a file.");
    EXPECT_EQ(form.LabeledEdit1->text(), Q(input));
    EXPECT_EQ(form.Label1->text(), "[Size: 1.5 KB]");
    EXPECT_LE(form.Label1->fontMetrics().horizontalAdvance(form.Label1->text()),
              form.Label1->width());
    EXPECT_EQ(form.LabeledEdit3->text(), Q(dir.Path() + "/"));
    EXPECT_EQ(form.OpenDialog1.fileName, Q(input));
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(MainWindowTest, CancellingTheInputPickerChangesNothing) {
    form.LabeledEdit1->setText("/kept/input.bin");
    form.LabeledEdit3->setText("/kept/");
    form.Label1->setText("[Size: 2 KB]");
    form.SpeedButton1->click();  // nothing scripted: cancelled

    ASSERT_EQ(ui.fileDialogCalls.size(), 1u);
    EXPECT_EQ(form.LabeledEdit1->text(), "/kept/input.bin");
    EXPECT_EQ(form.LabeledEdit3->text(), "/kept/");
    EXPECT_EQ(form.Label1->text(), "[Size: 2 KB]");
}

TEST_F(MainWindowTest, AnInputThatVanishedShowsZeroBytes) {
    TempDir dir;
    const struct {
        std::string input;
        std::string outputDir;
    } cases[] = {
        {dir / "gone.bin", dir.Path() + "/"},
        {"/tavrin-gone.bin", "/"},  // the root keeps its one delimiter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ui.fileAnswers = {{Q(c.input)}};
        form.SpeedButton1->click();
        EXPECT_EQ(form.LabeledEdit1->text(), Q(c.input));
        EXPECT_EQ(form.Label1->text(), "[Size: 0 bytes]");
        EXPECT_EQ(form.LabeledEdit3->text(), Q(c.outputDir));
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

// Both split tabs pick their output folder the same way.
TEST_F(MainWindowTest, FolderPickersEndTheFolderWithADelimiter) {
    const struct {
        QAbstractButton* button;
        QLineEdit* field;
    } pickers[] = {{form.SpeedButton2, form.LabeledEdit3},
                   {form.TxSpeedButton2, form.TxLabeledEdit2}};
    const struct {
        std::optional<QString> answer;
        QString field;
    } cases[] = {
        {QString("/tmp/x"), "/tmp/x/"},
        {QString("/tmp/x/"), "/tmp/x/"},
        {QString("/"), "/"},
        {std::nullopt, "/kept/"},  // cancelled
    };
    for (const auto& picker : pickers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(picker.button->objectName().toStdString() + " <- " +
                         c.answer.value_or("(cancel)").toStdString());
            picker.field->setText("/kept/");
            ui.directoryPrompts.clear();
            ui.directoryAnswers = {c.answer};
            picker.button->click();
            EXPECT_EQ(ui.directoryPrompts,
                      QStringList{"Select a directory to save splitted files."});
            EXPECT_EQ(picker.field->text(), c.field);
        }
    }
    EXPECT_TRUE(ui.fileDialogCalls.empty());
}

// Split Binary File: the Split button.

class SplitBinaryTest : public WindowTest {
  protected:
    // Fills the tab's fields; the input lives in in_, the pieces go to out_.
    void Fill(const std::string& inputName, const std::string& contents, const QString& sizeText,
              int unitIndex) {
        input_ = in_ / inputName;
        WriteFile(input_, contents);
        form.LabeledEdit1->setText(Q(input_));
        form.LabeledEdit3->setText(Q(out_.Path() + "/"));
        form.LabeledEdit2->setText(sizeText);
        form.ComboBox1->setCurrentIndex(unitIndex);
    }

    void ExpectBarHiddenAtZero() {
        EXPECT_TRUE(form.ProgressBar1->isHidden());
        EXPECT_EQ(form.ProgressBar1->value(), 0);
    }

    TempDir in_;
    TempDir out_;
    std::string input_;
};

TEST_F(SplitBinaryTest, SplitWritesPiecesThatJoinBackToTheInput) {
    const struct {
        const char* name;
        std::string inputName;
        std::size_t size;
        const char* sizeText;
        int unitIndex;
        std::vector<std::size_t> pieceSizes;
    } cases[] = {
        {"kilobytes", "data.bin", 10000, "4", 1, {4096, 4096, 1808}},
        {"bytes, even cut leaves an empty last piece", "ten.bin", 10, "5", 0, {5, 5, 0}},
        {"megabytes", "big.bin", 1572864, "1", 2, {1048576, 524288}},
        {"leading zeros", "z.bin", 30, "0012", 0, {12, 12, 6}},
        {"name outside ASCII",
         "donn\xc3\xa9"
         "es.bin",
         3000,
         "1",
         1,
         {1024, 1024, 952}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in;
        TempDir out;
        const std::string input = in / c.inputName;
        const std::string contents = PatternBytes(c.size, 7);
        WriteFile(input, contents);
        form.LabeledEdit1->setText(Q(input));
        form.LabeledEdit3->setText(Q(out.Path() + "/"));
        form.LabeledEdit2->setText(c.sizeText);
        form.ComboBox1->setCurrentIndex(c.unitIndex);
        ui.notices.clear();

        form.Button1->click();

        EXPECT_EQ(ui.notices, QStringList{"Done"});
        EXPECT_TRUE(ui.errors.isEmpty());
        ExpectBarHiddenAtZero();
        const std::vector<std::string> pieces = PiecesInNumberOrder(out, c.inputName);
        EXPECT_EQ(SizesOf(pieces), c.pieceSizes);
        EXPECT_EQ(Concatenated(pieces), contents);
        // The fields keep what they held.
        EXPECT_EQ(form.LabeledEdit1->text(), Q(input));
        EXPECT_EQ(form.LabeledEdit2->text(), c.sizeText);
        EXPECT_EQ(form.ComboBox1->currentIndex(), c.unitIndex);
    }
}

TEST_F(SplitBinaryTest, OutputFolderWithoutDelimiterStillHoldsThePieces) {
    Fill("data.bin", PatternBytes(3000), "1", 1);
    form.LabeledEdit3->setText(Q(out_.Path()));
    form.Button1->click();
    EXPECT_EQ(ui.notices, QStringList{"Done"});
    EXPECT_EQ(SizesOf(PiecesInNumberOrder(out_, "data.bin")),
              (std::vector<std::size_t>{1024, 1024, 952}));
}

TEST_F(SplitBinaryTest, EachFailedCheckShowsItsNoticeOnceAndWritesNothing) {
    const std::string missingDir = out_ / "nowhere";
    const struct {
        const char* name;
        std::string input;  // "" leaves the field empty; otherwise the name of a 1536-byte file
        std::string outputDir;
        QString sizeText;
        int unitIndex;
        QString notice;
    } cases[] = {
        {"all fields empty", "", "", "", 1, "Enter input filename."},
        {"input is a folder", "<folder>", out_.Path(), "1", 1, "Enter input filename."},
        {"output folder missing", "in.bin", missingDir, "1", 1,
         Q("Directory does not exists " + missingDir)},
        {"size empty", "in.bin", out_.Path(), "", 1, "Enter split size."},
        {"size with a blank", "in.bin", out_.Path(), "12 ", 0,
         "Enter numeric value for split size."},
        {"size with a sign", "in.bin", out_.Path(), "+1", 0, "Enter numeric value for split size."},
        {"size above the file", "in.bin", out_.Path(), "2", 1,
         "Split size should be less than Input File size."},
    };
    WriteFile(in_ / "in.bin", PatternBytes(1536));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string input;
        if (c.input == "<folder>")
            input = in_.Path();
        else if (!c.input.empty())
            input = in_ / c.input;
        form.LabeledEdit1->setText(Q(input));
        form.LabeledEdit3->setText(Q(c.outputDir));
        form.LabeledEdit2->setText(c.sizeText);
        form.ComboBox1->setCurrentIndex(c.unitIndex);
        ui.notices.clear();

        form.Button1->click();

        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_TRUE(ui.errors.isEmpty());
        EXPECT_TRUE(out_.Entries().empty());
        ExpectBarHiddenAtZero();
    }
}

TEST_F(SplitBinaryTest, SizeTooLargeForANumberReachesTheErrorBox) {
    Fill("data.bin", PatternBytes(100), "99999999999", 0);
    form.Button1->click();
    EXPECT_EQ(ui.errors, QStringList{"'99999999999' is not a valid integer value."});
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_TRUE(out_.Entries().empty());
    EXPECT_TRUE(form.ProgressBar1->isHidden());
}

TEST_F(SplitBinaryTest, OpenErrorReachesTheErrorBoxAndTheWindowStaysUsable) {
    Fill("data.bin", PatternBytes(5000), "1", 1);
    // The wildcard matches data.bin, so the checks pass; the literal name does not open.
    const std::string wildcard = in_ / "dat?.bin";
    form.LabeledEdit1->setText(Q(wildcard));
    form.Button1->click();

    EXPECT_EQ(ui.errors,
              QStringList{Q("Cannot open file \"" + wildcard + "\". No such file or directory.")});
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_FALSE(form.ProgressBar1->isHidden());  // left showing after a failure
    EXPECT_TRUE(out_.Entries().empty());

    form.LabeledEdit1->setText(Q(input_));
    form.Button1->click();
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.notices, QStringList{"Done"});
    ExpectBarHiddenAtZero();
    EXPECT_EQ(Concatenated(PiecesInNumberOrder(out_, "data.bin")), PatternBytes(5000));
}

TEST_F(SplitBinaryTest, TwoSplitsIntoOneFolderNeverOverwrite) {
    Fill("data.bin", PatternBytes(2000), "1", 1);
    form.Button1->click();
    form.Button1->click();
    EXPECT_EQ(ui.notices, (QStringList{"Done", "Done"}));
    // Two stems, each with pieces 1 and 2.
    const std::vector<std::string> names = out_.Entries();
    ASSERT_EQ(names.size(), 4u);
    std::set<std::string> stems;
    for (const std::string& name : names) stems.insert(name.substr(name.find('-') + 1));
    EXPECT_EQ(stems.size(), 2u);
}

// Notes the progress bar as each notice comes up.
class BarWatchingUi : public ScriptedModalUi {
  public:
    void ShowNotice(const QString& text) override {
        barAtNotice.push_back({!bar->isHidden(), bar->value()});
        ScriptedModalUi::ShowNotice(text);
    }
    QProgressBar* bar = nullptr;
    std::vector<std::pair<bool, int>> barAtNotice;  // shown, position
};

// Every operation shows the bar while it works, ends it at 100 under its
// notice, and hides it at 0 once the notice is closed.
TEST(ProgressBarTest, EachOperationShowsTheBarUntilItsNoticeIsClosed) {
    BarWatchingUi ui;
    TForm1 form(ui);
    ui.bar = form.ProgressBar1;
    TempDir dir;
    TempDir out;
    WriteFile(dir / "data.bin", PatternBytes(10000));
    WriteFile(dir / "notes.txt", "1\n2\n3\n");
    form.LabeledEdit1->setText(Q(dir / "data.bin"));
    form.LabeledEdit3->setText(Q(out.Path()));
    form.LabeledEdit2->setText("4");
    form.TxLabeledEdit1->setText(Q(dir / "notes.txt"));
    form.TxLabeledEdit2->setText(Q(out.Path()));
    form.jListBox1->SetRows({Q(dir / "data.bin"), Q(dir / "notes.txt"), Q(dir / "data.bin")});
    form.jLabeledEdit1->setText(Q(out / "joined.bin"));

    for (QAbstractButton* button : {form.Button1, form.TxButton1, form.jButton1}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ui.barAtNotice.clear();
        button->click();
        EXPECT_EQ(ui.barAtNotice, (std::vector<std::pair<bool, int>>{{true, 100}}));
        EXPECT_TRUE(form.ProgressBar1->isHidden());
        EXPECT_EQ(form.ProgressBar1->value(), 0);
    }
    EXPECT_EQ(ui.notices, (QStringList{"Done", "Done.", "Done."}));

    // A failed check never shows the bar.
    ui.barAtNotice.clear();
    form.LabeledEdit2->clear();
    form.Button1->click();
    EXPECT_EQ(ui.barAtNotice, (std::vector<std::pair<bool, int>>{{false, 0}}));
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    form.show();
    ASSERT_TRUE(form.isVisible());
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(ui.errors.isEmpty());
}

}  // namespace
}  // namespace tavrin::testing
