// The Split Text File tab: its input picker, the lines-per-file field and
// the Split button end to end.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <limits>

#include "tests/window/window_test_support.h"

namespace tavrin::testing {
namespace {

using SplitTextTabTest = WindowTest;

// "line 1\n" ... "line <count>\n", LF only.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// The same lines as a piece holds them: each ends in CR LF.
std::string PieceText(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(SplitTextTabTest, PickingTheInputFillsPathAndOutputFolderButNoSize) {
    TempDir dir;
    const std::string input = dir / "notes.txt";
    WriteFile(input, NumberedLines(3));
    // The join tab's picker leaves multi-selection on; this picker turns it off.
    ui.fileAnswers = {{}, {Q(input)}};
    // The Join picker gets the empty answer and this tab's picker the input path, in the order the
    // two clicks call them.
    join.selectFilesButton->click();
    byLines.browseInputButton->click();

    // Call 0 is the Join picker and call 1 this tab's, which must have multi-selection off again.
    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    const auto& call = ui.fileDialogCalls[1];
    EXPECT_EQ(call.kind, FileDialogKind::Open);
    EXPECT_FALSE(call.settings.multiSelect);
    EXPECT_EQ(call.settings.title, "Select a file having text.");
    EXPECT_EQ(byLines.inputEdit->text(), Q(input));
    // The output folder proposed is the input's folder with a trailing delimiter.
    EXPECT_EQ(byLines.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));
    // The first tab's fields and size label are left alone.
    EXPECT_EQ(bySize.sizeLabel->text(), "");
    EXPECT_EQ(bySize.inputEdit->text(), "");
    EXPECT_EQ(bySize.outputFolderEdit->text(), "");
}

TEST_F(SplitTextTabTest, CancellingTheInputPickerChangesNothing) {
    byLines.inputEdit->setText("/kept/notes.txt");
    byLines.outputFolderEdit->setText("/kept/");
    // No answer is queued, so the dialog reads as cancelled; one call is still recorded.
    byLines.browseInputButton->click();
    EXPECT_EQ(ui.fileDialogCalls.size(), 1u);
    EXPECT_EQ(byLines.inputEdit->text(), "/kept/notes.txt");
    EXPECT_EQ(byLines.outputFolderEdit->text(), "/kept/");
}

// Fixture for runs on a single input: Fill writes lineCount numbered lines into in_, points the
// tab at that file and at out_, and types linesPerFile into the spin box's line edit.
class SplitTextTest : public WindowTest {
  protected:
    void Fill(int lineCount, const QString& linesPerFile) {
        input_ = in_ / "notes.txt";
        WriteFile(input_, NumberedLines(lineCount));
        byLines.inputEdit->setText(Q(input_));
        byLines.outputFolderEdit->setText(Q(out_.Path() + PathDelimiter()));
        // The text goes into the spin box's own line edit, so empty or negative texts reach the
        // split as typed rather than through setValue.
        byLines.linesPerFileEdit->findChild<QLineEdit*>()->setText(linesPerFile);
    }

    TempDir in_;
    TempDir out_;
    std::string input_;
};

TEST_F(SplitTextTest, SplitWritesPiecesOfTheChosenLineCount) {
    // Each case names the pieces expected: 25 lines at 10 give 1-10, 11-20 and 21-25; an empty
    // field reads as 0, a line per piece; a negative count puts all four lines in one piece.
    const struct {
        const char* name;
        int lineCount;
        QString linesPerFile;
        std::vector<std::pair<int, int>> pieces;  // first and last line of each piece
    } cases[] = {
        {"25 lines at 10", 25, "10", {{1, 10}, {11, 20}, {21, 25}}},
        {"cleared field reads as 0: a line per piece", 3, "", {{1, 1}, {2, 2}, {3, 3}}},
        {"negative: all lines in one piece", 4, "-5", {{1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders per case, so pieces left by the case before are not counted.
        TempDir in;
        TempDir out;
        const std::string input = in / "notes.txt";
        WriteFile(input, NumberedLines(c.lineCount));
        byLines.inputEdit->setText(Q(input));
        byLines.outputFolderEdit->setText(Q(out.Path() + PathDelimiter()));
        byLines.linesPerFileEdit->findChild<QLineEdit*>()->setText(c.linesPerFile);
        // Clears the previous case's notice so each case's check expects exactly one "Done.".
        ui.notices.clear();

        clickAndWait(byLines.splitButton);

        EXPECT_EQ(ui.notices, QStringList{"Done."});
        EXPECT_TRUE(ui.errors.isEmpty());
        EXPECT_TRUE(frame.progressBar->isHidden());
        // After the run the bar is both hidden and reset to 0.
        EXPECT_EQ(frame.progressBar->value(), 0);
        const std::vector<std::string> pieces = PiecesOfSplit(out.Path(), "notes.txt", ".txt");
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(ReadFile(pieces[i]), PieceText(c.pieces[i].first, c.pieces[i].second))
                << "piece " << i + 1;
        }
        // The split leaves the field's text as typed; an empty field is not rewritten as 0.
        EXPECT_EQ(byLines.linesPerFileEdit->findChild<QLineEdit*>()->text(), c.linesPerFile);
    }
}

// The check box, ticked from the keyboard, puts the first line at the top
// of every piece.
TEST_F(SplitTextTest, RepeatFirstLineOpensEveryPieceWithIt) {
    Fill(5, "2");
    QCheckBox* check = byLines.repeatFirstLineCheck;
    check->setFocus();
    // A focused check box toggles on the Space release that follows a Space press, so both events
    // are sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(check, &press);
    QCoreApplication::sendEvent(check, &release);
    ASSERT_TRUE(check->isChecked());
    clickAndWait(byLines.splitButton);

    EXPECT_EQ(ui.notices, QStringList{"Done."});
    std::vector<std::string> pieces;
    for (const std::string& path : PiecesOfSplit(out_.Path(), "notes.txt", ".txt")) {
        pieces.push_back(ReadFile(path));
    }
    EXPECT_EQ(pieces,
              (std::vector<std::string>{PieceText(1, 3), PieceText(1, 1) + PieceText(4, 5)}));
}

TEST_F(SplitTextTest, FailedChecksShowTheirNoticeAndWriteNothing) {
    // A valid setup to start from; each of the two runs then breaks one check.
    Fill(3, "10");
    const std::string missingInput = in_ / "missing.txt";
    const std::string missingDir = out_ / "nowhere";

    byLines.inputEdit->setText(Q(missingInput));
    clickAndWait(byLines.splitButton);
    // The input is restored before breaking the output folder, so the second run fails only on the
    // folder.
    byLines.inputEdit->setText(Q(input_));
    byLines.outputFolderEdit->setText(Q(missingDir));
    clickAndWait(byLines.splitButton);

    EXPECT_EQ(ui.notices, (QStringList{Q("File does not exists " + missingInput),
                                       Q("Directory does not exists " + missingDir)}));
    EXPECT_TRUE(ui.errors.isEmpty());
    // Neither run wrote anything, not even the missing folder, which would have appeared inside
    // out_.
    EXPECT_TRUE(out_.Entries().empty());
    EXPECT_TRUE(frame.progressBar->isHidden());
}

// The lines-per-file field.

class SpinFieldTest : public WindowTest {
  protected:
    // The spin box's line edit, which holds the text the field reads its value from.
    QLineEdit* Text() { return byLines.linesPerFileEdit->findChild<QLineEdit*>(); }

    // Sends one key press to the field; true when the field took it.
    bool Press(int key, const QString& text = {}) {
        // Sent to the spin box rather than its line edit, so the spin box's own key handling
        // decides; isAccepted tells whether it took the key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(byLines.linesPerFileEdit, &press);
        return press.isAccepted();
    }
};

TEST_F(SpinFieldTest, TypingTakesDigitsAndSignsOnly) {
    ASSERT_NE(Text(), nullptr);
    Text()->clear();
    // Characters are filtered one by one, not the number as a whole, so "1-+2" followed by a
    // decimal point is let in.
    Press(Qt::Key_1, "1");
    Press(Qt::Key_Minus, "-");
    Press(Qt::Key_Plus, "+");
    Press(Qt::Key_2, "2");
    Press(Qt::Key_Period, QLocale().decimalPoint());
    EXPECT_EQ(Text()->text(), "1-+2" + QLocale().decimalPoint());

    Text()->setText("12");
    // Letters, space, slash and "e" are refused, leaving "12".
    for (const auto& [key, text] : std::vector<std::pair<int, QString>>{
             {Qt::Key_A, "a"}, {Qt::Key_Space, " "}, {Qt::Key_Slash, "/"}, {Qt::Key_E, "e"}}) {
        Press(key, text);
        EXPECT_EQ(Text()->text(), "12") << "after \"" << text.toStdString() << "\"";
    }
    // Backspace still deletes, taking the 2.
    Press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(Text()->text(), "1");
    // The desktop sends Delete with the text DEL (0x7f): a control key too.
    Text()->setText("123");
    Text()->setCursorPosition(0);
    Press(Qt::Key_Delete, QString(QChar(0x7f)));
    EXPECT_EQ(Text()->text(), "23");
}

TEST_F(SpinFieldTest, EnterIsRefused) {
    // Enter neither changes the text nor passes on to the window.
    Text()->setText("7");
    // Both are accepted, so neither reaches the window, and the absence of any notice shows that
    // no split ran.
    EXPECT_TRUE(Press(Qt::Key_Return, "\r"));
    EXPECT_TRUE(Press(Qt::Key_Enter, "\r"));
    EXPECT_EQ(Text()->text(), "7");
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(SpinFieldTest, ArrowKeysStepByOne) {
    // 10 is the field's starting value.
    EXPECT_EQ(byLines.linesPerFileEdit->value(), 10);
    Press(Qt::Key_Up);
    EXPECT_EQ(byLines.linesPerFileEdit->value(), 11);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(byLines.linesPerFileEdit->value(), 9);
    EXPECT_EQ(Text()->text(), "9");

    // No bounds: it goes below 0 and from an unreadable text starts at 0.
    Text()->setText("0");
    Press(Qt::Key_Down);
    EXPECT_EQ(byLines.linesPerFileEdit->value(), -1);
    Text()->setText("abc");
    Press(Qt::Key_Up);
    EXPECT_EQ(Text()->text(), "1");
}

TEST_F(SpinFieldTest, ArrowButtonsStepByOneAndRepeatAtTheDesignPace) {
    UnboundedSpinBox* spin = byLines.linesPerFileEdit;
    window.show();
    // A press and release at one point in the spin box's coordinates, with the global position
    // mapped from it.
    auto clickAt = [spin](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, spin->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(spin, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, spin->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(spin, &release);
    };
    // The arrows sit at the right end, up above down.
    const QPoint up(spin->width() - 4, 4);
    // Four pixels in from the right edge and from the top or bottom edge.
    const QPoint down(spin->width() - 4, spin->height() - 4);
    clickAt(up);
    EXPECT_EQ(spin->value(), 11);
    clickAt(down);
    clickAt(down);
    EXPECT_EQ(spin->value(), 9);

    // Holding an arrow starts repeating after 400 ms and then steps every 100 ms.
    EXPECT_EQ(spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, spin),
              400);
    EXPECT_EQ(spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, spin), 100);
    window.hide();
}

// Stepping saturates: one up from the largest int32 stays there, and one down from the smallest
// stays there, with no wrap.
TEST_F(SpinFieldTest, SteppingStopsAtTheEndsOf32Bits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    byLines.linesPerFileEdit->setValue(kMax);
    byLines.linesPerFileEdit->stepBy(1);
    EXPECT_EQ(byLines.linesPerFileEdit->value(), kMax);
    byLines.linesPerFileEdit->setValue(kMin);
    byLines.linesPerFileEdit->stepBy(-1);
    EXPECT_EQ(byLines.linesPerFileEdit->value(), kMin);
}

// The whole text must be an int32. A trailing space, a decimal point, a double sign, or 2147483648
// (one past the largest) all give 0, while a leading plus or leading zeros are accepted.
TEST_F(SpinFieldTest, ValueIsTheTextAsA32BitNumberElseZero) {
    const struct {
        QString text;
        std::int32_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12 ", 0},
        {"+5", 5},
        {"-3", -3},
        {"0012", 12},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"1.5", 0},
        {"--1", 0},
    };
    for (const auto& c : cases) {
        Text()->setText(c.text);
        EXPECT_EQ(byLines.linesPerFileEdit->value(), c.value) << '"' << c.text.toStdString() << '"';
        // A pasted text stays as it is.
        EXPECT_EQ(Text()->text(), c.text);
    }
}

}  // namespace
}  // namespace tavrin::testing
