// The window frame and the Split Binary File tab: design values, keyboard
// order, the pickers and the Split button end to end.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <optional>
#include <set>

#include "tests/window/window_test_support.h"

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
    EXPECT_EQ(window.windowTitle(), "Tavrin File Splitter & Joiner. v1.0");
    EXPECT_EQ(window.size(), QSize(455, 421));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_EQ(window.geometry().center(), screen->availableGeometry().center());
    }

    ASSERT_EQ(frame.tabs->count(), 3);
    EXPECT_EQ(frame.tabs->currentWidget(), bySize.tab);
    EXPECT_EQ(frame.tabs->tabText(0), "Split Binary File");
    EXPECT_EQ(frame.tabs->tabText(1), "Split Text File");
    EXPECT_EQ(frame.tabs->tabText(2), "Join File");
    EXPECT_EQ(frame.tabs->widget(1), byLines.tab);
    EXPECT_EQ(frame.tabs->widget(2), join.tab);

    ASSERT_EQ(bySize.unitCombo->count(), 5);
    const QStringList units = {"B", "KB", "MB", "GB", "pieces"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bySize.unitCombo->itemText(i), units[i]);
    EXPECT_EQ(bySize.unitCombo->currentText(), "KB");
    EXPECT_FALSE(bySize.unitCombo->isEditable());

    EXPECT_TRUE(frame.progressBar->isHidden());
    EXPECT_EQ(frame.progressBar->minimum(), 0);
    EXPECT_EQ(frame.progressBar->maximum(), 100);

    EXPECT_EQ(frame.exitButton->text(), "E&xit");
    EXPECT_EQ(bySize.splitButton->text(), "&Split");
    EXPECT_EQ(byLines.splitButton->text(), "&Split");
    EXPECT_EQ(join.selectFilesButton->text(), "&Select Files");
    EXPECT_EQ(join.clearListButton->text(), "Clear &List");
    EXPECT_EQ(join.joinButton->text(), "&Join");
    EXPECT_EQ(frame.aboutLink->text(), "About");
    EXPECT_EQ(bySize.headingLabel->text(), "Binary");
    EXPECT_EQ(byLines.headingLabel->text(), "Text File");
    EXPECT_EQ(byLines.linesPerFileLabel->text(), "Lines Per File");
    EXPECT_EQ(bySize.sizeLabel->text(), "");
    EXPECT_EQ(bySize.headingLabel->font().pixelSize(), 21);
    EXPECT_EQ(byLines.headingLabel->font().pixelSize(), 21);

    for (LabeledLineEdit* edit : {bySize.inputEdit, bySize.pieceSizeEdit, bySize.outputFolderEdit,
                                  byLines.inputEdit, byLines.outputFolderEdit, join.outputEdit}) {
        EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
    }
    EXPECT_EQ(byLines.linesPerFileEdit->value(), 10);
    EXPECT_EQ(bySize.recoveryCheck->text(), "Add recovery data");
    EXPECT_FALSE(bySize.recoveryCheck->isChecked());
    // Lost pieces: one at first; the most any split can have while no pieces are known.
    EXPECT_EQ(bySize.recoveryPiecesSpin->value(), 1);
    EXPECT_EQ(bySize.recoveryPiecesSpin->minimum(), 1);
    EXPECT_EQ(bySize.recoveryPiecesSpin->maximum(), 32767);
    EXPECT_EQ(bySize.recoveryPiecesSpin->text(), "1 lost piece");
    EXPECT_EQ(bySize.recoveryPiecesSpin->accessibleName(),
              "Lost pieces the recovery data rebuilds");
    EXPECT_EQ(byLines.repeatFirstLineCheck->text(), "Repeat first line in every file");
    EXPECT_FALSE(byLines.repeatFirstLineCheck->isChecked());
    EXPECT_EQ(join.fileList->count(), 0);

    // Neither file dialog has a title of its own at start.
    join.selectFilesButton->click();
    join.browseOutputButton->click();
    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    EXPECT_EQ(ui.fileDialogCalls[0].settings.title, "");
    EXPECT_EQ(ui.fileDialogCalls[1].settings.title, "");
}

// The title bar, the task bar and the window switcher each get a picture
// drawn for their size, the same one the programs' files show on Windows.
TEST_F(MainWindowTest, IconHoldsThePictureAtEverySizeItIsDrawnAt) {
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    for (int side : {16, 20, 24, 32, 40, 48, 64, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side << " px";
    }
}

TEST_F(MainWindowTest, CaptionsAreMeasuredInTheWindowsFont) {
    // A caption sized before its tab joined the window would be measured in
    // another font and sit a pixel off.
    QList<QLabel*> captions = {byLines.linesPerFileLabel};
    for (LabeledLineEdit* edit : {bySize.inputEdit, bySize.outputFolderEdit, bySize.pieceSizeEdit,
                                  byLines.inputEdit, byLines.outputFolderEdit, join.outputEdit}) {
        captions << edit->label();
    }
    for (QLabel* caption : captions) {
        EXPECT_EQ(caption->font().pixelSize(), 11) << caption->text().toStdString();
        EXPECT_EQ(caption->size(), caption->sizeHint()) << caption->text().toStdString();
    }
}

TEST_F(MainWindowTest, ControlsSitAtTheirDesignPlaces) {
    const struct {
        QWidget* widget;
        QRect geometry;
    } cases[] = {
        {frame.tabs, {31, 16, 393, 364}},
        {frame.progressBar, {35, 400, 384, 16}},
        {frame.exitButton, {133, 324, 189, 33}},
        {bySize.inputEdit, {21, 40, 265, 21}},
        {bySize.browseInputButton, {297, 40, 23, 22}},
        {bySize.outputFolderEdit, {23, 84, 265, 21}},
        {bySize.browseOutputFolderButton, {297, 81, 23, 22}},
        {bySize.pieceSizeEdit, {23, 129, 121, 21}},
        // Moved down below the recovery data's row, into the room above Exit.
        {bySize.splitButton, {146, 228, 93, 25}},
        {byLines.inputEdit, {21, 40, 265, 21}},
        {byLines.browseInputButton, {297, 40, 23, 22}},
        {byLines.outputFolderEdit, {23, 84, 265, 21}},
        {byLines.browseOutputFolderButton, {297, 81, 23, 22}},
        {byLines.linesPerFileEdit, {25, 129, 65, 22}},
        {byLines.splitButton, {146, 194, 93, 25}},
        {join.selectFilesButton, {42, 4, 89, 25}},
        {join.clearListButton, {142, 4, 89, 25}},
        {join.joinButton, {242, 4, 89, 25}},
        {join.outputEdit, {42, 50, 281, 21}},
        {join.browseOutputButton, {329, 50, 23, 22}},
        {join.fileList, {42, 83, 310, 184}},
        {join.moveUpButton, {7, 114, 28, 28}},
        {join.moveDownButton, {7, 148, 28, 28}},
        {join.removeButton, {7, 182, 28, 28}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
    }
    // Widened for its longest unit, "pieces", and no more: to the combo's own
    // measure in the window's font, never below the design's 49.
    EXPECT_EQ(bySize.unitCombo->geometry(),
              QRect(156, 129, std::max(49, bySize.unitCombo->sizeHint().width()), 21));
    // On the row of the number it changes, in the column of the first tab's unit.
    EXPECT_EQ(byLines.repeatFirstLineCheck->geometry(),
              QRect(156, 129, byLines.repeatFirstLineCheck->sizeHint().width(), 22));
    // Headings: at their design width, or their caption's measure where the
    // system's font draws it wider.
    EXPECT_EQ(bySize.headingLabel->geometry(),
              QRect(163, 197, std::max(60, bySize.headingLabel->sizeHint().width()), 24));
    // The recovery data's row under the size's, the lost pieces beside its box.
    EXPECT_EQ(bySize.recoveryCheck->geometry(),
              QRect(23, 163, bySize.recoveryCheck->sizeHint().width(), 22));
    // As wide as its longest text, whatever it shows now.
    const QRect lostPieces = bySize.recoveryPiecesSpin->geometry();
    EXPECT_EQ(lostPieces.topLeft(), QPoint(bySize.recoveryCheck->geometry().right() + 7, 163));
    EXPECT_EQ(lostPieces.height(), 22);
    EXPECT_GE(lostPieces.width(), std::max(55, bySize.recoveryPiecesSpin->sizeHint().width()));
    EXPECT_EQ(byLines.headingLabel->geometry(),
              QRect(153, 163, std::max(80, byLines.headingLabel->sizeHint().width()), 24));
    EXPECT_EQ(frame.aboutLink->pos(), QPoint(383, 382));
    EXPECT_EQ(bySize.sizeLabel->pos(), QPoint(208, 64));
    EXPECT_EQ(byLines.linesPerFileLabel->pos(), QPoint(24, 112));

    // Each tab's controls lie on its own page.
    for (QWidget* w :
         {static_cast<QWidget*>(bySize.inputEdit), static_cast<QWidget*>(bySize.splitButton),
          static_cast<QWidget*>(bySize.sizeLabel)}) {
        EXPECT_EQ(w->parentWidget(), bySize.tab);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(byLines.inputEdit), static_cast<QWidget*>(byLines.linesPerFileEdit),
          static_cast<QWidget*>(byLines.repeatFirstLineCheck),
          static_cast<QWidget*>(byLines.splitButton)}) {
        EXPECT_EQ(w->parentWidget(), byLines.tab);
    }
    for (QWidget* w : {static_cast<QWidget*>(join.fileList), static_cast<QWidget*>(join.joinButton),
                       static_cast<QWidget*>(join.removeButton)}) {
        EXPECT_EQ(w->parentWidget(), join.tab);
    }
}

TEST_F(MainWindowTest, ExitShowsAboveTheTabsOnEveryTab) {
    window.show();
    const QPoint centre = frame.exitButton->geometry().center();
    for (int tab = 0; tab < frame.tabs->count(); ++tab) {
        frame.tabs->setCurrentIndex(tab);
        EXPECT_EQ(window.childAt(centre), frame.exitButton) << "tab " << tab;
    }
    window.close();
}

TEST_F(MainWindowTest, EditLabelsSitAboveTheirEditsAndFocusThem) {
    const struct {
        LabeledLineEdit* edit;
        const char* caption;
    } cases[] = {
        {bySize.inputEdit, "Input Filename"},
        {bySize.outputFolderEdit, "Output Directory"},
        {bySize.pieceSizeEdit, "Split Size"},
        {byLines.inputEdit, "Input Filename"},
        {byLines.outputFolderEdit, "Output Directory"},
        {join.outputEdit, "Output Filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        QLabel* label = c.edit->label();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->buddy(), c.edit);
        EXPECT_EQ(label->parentWidget(), c.edit->parentWidget());
        EXPECT_EQ(label->x(), c.edit->x());
        EXPECT_EQ(label->y() + label->height() + 3, c.edit->y());
    }
    EXPECT_EQ(byLines.linesPerFileLabel->buddy(), byLines.linesPerFileEdit);
}

// A click leaves the focus where it was; the Tab key still reaches them.
TEST_F(MainWindowTest, SpeedButtonsTakeTheFocusByTabOnly) {
    for (QToolButton* button :
         {bySize.browseInputButton, bySize.browseOutputFolderButton, byLines.browseInputButton,
          byLines.browseOutputFolderButton, join.browseOutputButton, join.moveUpButton,
          join.moveDownButton, join.removeButton}) {
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, NoCaptionIsClipped) {
    std::vector<std::pair<QWidget*, QString>> captions = {
        {frame.aboutLink, frame.aboutLink->text()},
        {bySize.headingLabel, bySize.headingLabel->text()},
        {bySize.recoveryCheck, bySize.recoveryCheck->text()},
        {byLines.headingLabel, byLines.headingLabel->text()},
        {byLines.linesPerFileLabel, byLines.linesPerFileLabel->text()},
        {bySize.splitButton, bySize.splitButton->text()},
        {frame.exitButton, frame.exitButton->text()},
        {byLines.splitButton, byLines.splitButton->text()},
        {join.selectFilesButton, join.selectFilesButton->text()},
        {join.clearListButton, join.clearListButton->text()},
        {join.joinButton, join.joinButton->text()},
        {bySize.browseInputButton, bySize.browseInputButton->text()},
    };
    for (LabeledLineEdit* edit : {bySize.inputEdit, bySize.pieceSizeEdit, bySize.outputFolderEdit,
                                  byLines.inputEdit, byLines.outputFolderEdit, join.outputEdit}) {
        captions.emplace_back(edit->label(), edit->label()->text());
    }
    for (const auto& [widget, caption] : captions) {
        const int needed = widget->fontMetrics().horizontalAdvance(Shown(caption));
        EXPECT_LE(needed, widget->width())
            << widget->objectName().toStdString() << " \"" << caption.toStdString() << "\"";
    }

    // All three tabs show in full, without scroll arrows.
    QTabBar* tabs = frame.tabs->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), tabs->tabRect(i).width())
            << tabs->tabText(i).toStdString();
    }
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), frame.tabs->width());

    // Every unit shows in full in the unit box's text field.
    QComboBox* units = bySize.unitCombo;
    QStyleOptionComboBox unitOption;
    unitOption.initFrom(units);
    const QRect unitField = units->style()->subControlRect(QStyle::CC_ComboBox, &unitOption,
                                                           QStyle::SC_ComboBoxEditField, units);
    for (int i = 0; i < units->count(); ++i) {
        EXPECT_LE(units->fontMetrics().horizontalAdvance(units->itemText(i)), unitField.width())
            << units->itemText(i).toStdString();
    }
    // The check boxes' captions beside their boxes.
    for (QCheckBox* check : {byLines.repeatFirstLineCheck, bySize.recoveryCheck}) {
        QStyleOptionButton checkOption;
        checkOption.initFrom(check);
        checkOption.text = check->text();
        const QRect checkCaption =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &checkOption, check);
        EXPECT_LE(check->fontMetrics().horizontalAdvance(check->text()), checkCaption.width())
            << check->objectName().toStdString();
    }
    // Every count of lost pieces shows in full.
    QSpinBox* lost = bySize.recoveryPiecesSpin;
    QStyleOptionSpinBox lostOption;
    lostOption.initFrom(lost);
    const QRect lostField = lost->style()->subControlRect(QStyle::CC_SpinBox, &lostOption,
                                                          QStyle::SC_SpinBoxEditField, lost);
    EXPECT_LE(lost->fontMetrics().horizontalAdvance(QStringLiteral("32767 lost pieces")),
              lostField.width());
}

// The controls that joined the design lie inside their tab and on no other
// control; those moved for them too.
TEST_F(MainWindowTest, AddedControlsOverlapNothing) {
    window.show();  // lays the pages out in the tab widget
    for (QWidget* added :
         {static_cast<QWidget*>(bySize.unitCombo),
          static_cast<QWidget*>(byLines.repeatFirstLineCheck),
          static_cast<QWidget*>(bySize.recoveryCheck),
          static_cast<QWidget*>(bySize.recoveryPiecesSpin),
          static_cast<QWidget*>(bySize.headingLabel), static_cast<QWidget*>(bySize.splitButton)}) {
        SCOPED_TRACE(added->objectName().toStdString());
        QWidget* tab = added->parentWidget();
        frame.tabs->setCurrentWidget(tab);
        EXPECT_TRUE(tab->rect().contains(added->geometry()));
        for (QWidget* other : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == added) continue;
            EXPECT_FALSE(other->geometry().intersects(added->geometry()))
                << other->objectName().toStdString();
        }
    }
    // Exit lies over the lower part of the tabs: what moved down stays above it.
    frame.tabs->setCurrentWidget(bySize.tab);
    for (QWidget* moved :
         {static_cast<QWidget*>(bySize.headingLabel), static_cast<QWidget*>(bySize.splitButton)}) {
        const QRect inWindow(moved->mapTo(&window, QPoint(0, 0)), moved->size());
        EXPECT_LT(inWindow.bottom(), frame.exitButton->geometry().top())
            << moved->objectName().toStdString();
    }
    window.close();
}

// The design's order, with each "..." right after its field and the buttons
// that edit the join list right after the list.
TEST_F(MainWindowTest, KeyboardOrderFollowsTheDesign) {
    const std::vector<QWidget*> expected = {
        frame.tabs,
        bySize.inputEdit,
        bySize.browseInputButton,
        bySize.unitCombo,
        bySize.pieceSizeEdit,
        bySize.recoveryCheck,
        bySize.recoveryPiecesSpin,
        bySize.splitButton,
        bySize.outputFolderEdit,
        bySize.browseOutputFolderButton,
        byLines.inputEdit,
        byLines.browseInputButton,
        byLines.outputFolderEdit,
        byLines.browseOutputFolderButton,
        byLines.linesPerFileEdit,
        byLines.repeatFirstLineCheck,
        byLines.splitButton,
        join.fileList,
        join.moveUpButton,
        join.moveDownButton,
        join.removeButton,
        join.outputEdit,
        join.browseOutputButton,
        join.selectFilesButton,
        join.joinButton,
        join.clearListButton,
        frame.progressBar,
        frame.exitButton,
    };
    // Walk the whole ring once and keep the named controls in the order met.
    std::vector<QWidget*> met;
    QWidget* w = frame.tabs;
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) met.push_back(w);
        w = w->nextInFocusChain();
    } while (w != frame.tabs && met.size() <= 2 * expected.size());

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
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    const std::vector<QAbstractButton*> all = {bySize.splitButton,     byLines.splitButton,
                                               join.selectFilesButton, join.clearListButton,
                                               join.joinButton,        frame.exitButton};
    const struct {
        int tab;
        int key;
        QAbstractButton* pressed;
    } cases[] = {
        {0, Qt::Key_S, bySize.splitButton},     {1, Qt::Key_S, byLines.splitButton},
        {2, Qt::Key_S, join.selectFilesButton}, {2, Qt::Key_L, join.clearListButton},
        {2, Qt::Key_J, join.joinButton},        {1, Qt::Key_X, frame.exitButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed->objectName().toStdString());
        frame.tabs->setCurrentIndex(c.tab);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::AltModifier);
        QCoreApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &press);
        // A pressed button shows down at once and clicks a moment later.
        for (QAbstractButton* button : all) {
            EXPECT_EQ(button->isDown(), button == c.pressed) << button->objectName().toStdString();
            button->setDown(false);
        }
    }
    window.hide();
}

// Split Binary File: the input picker.

TEST_F(MainWindowTest, PickingTheInputFillsPathSizeAndOutputFolder) {
    TempDir dir;
    const std::string input = dir / "data.bin";
    WriteFile(input, PatternBytes(1536));
    // The join tab's picker leaves multi-selection on; this picker turns it off.
    ui.fileAnswers = {{}, {Q(input)}};
    join.selectFilesButton->click();
    bySize.browseInputButton->click();

    ASSERT_EQ(ui.fileDialogCalls.size(), 2u);
    const auto& call = ui.fileDialogCalls[1];
    EXPECT_EQ(call.kind, FileDialogKind::Open);
    EXPECT_FALSE(call.settings.multiSelect);
    EXPECT_EQ(call.settings.title, "Select a file.");
    EXPECT_EQ(bySize.inputEdit->text(), Q(input));
    EXPECT_EQ(bySize.sizeLabel->text(), "[Size: 1.5 KB]");
    EXPECT_LE(bySize.sizeLabel->fontMetrics().horizontalAdvance(bySize.sizeLabel->text()),
              bySize.sizeLabel->width());
    EXPECT_EQ(bySize.outputFolderEdit->text(), Q(dir.Path() + PathDelimiter()));
    // The open dialog offers the chosen file next time.
    join.selectFilesButton->click();
    EXPECT_EQ(ui.fileDialogCalls.back().settings.fileName, Q(input));
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(MainWindowTest, CancellingTheInputPickerChangesNothing) {
    bySize.inputEdit->setText("/kept/input.bin");
    bySize.outputFolderEdit->setText("/kept/");
    bySize.sizeLabel->setText("[Size: 2 KB]");
    bySize.browseInputButton->click();  // nothing scripted: cancelled

    ASSERT_EQ(ui.fileDialogCalls.size(), 1u);
    EXPECT_EQ(bySize.inputEdit->text(), "/kept/input.bin");
    EXPECT_EQ(bySize.outputFolderEdit->text(), "/kept/");
    EXPECT_EQ(bySize.sizeLabel->text(), "[Size: 2 KB]");
}

TEST_F(MainWindowTest, AnInputThatVanishedShowsZeroBytes) {
    TempDir dir;
    const struct {
        std::string input;
        std::string outputDir;
    } cases[] = {
        {dir / "gone.bin", dir.Path() + PathDelimiter()},
        {NativePath("/tavrin-gone.bin"), NativePath("/")},  // the root keeps its one delimiter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ui.fileAnswers = {{Q(c.input)}};
        bySize.browseInputButton->click();
        EXPECT_EQ(bySize.inputEdit->text(), Q(c.input));
        EXPECT_EQ(bySize.sizeLabel->text(), "[Size: 0 bytes]");
        EXPECT_EQ(bySize.outputFolderEdit->text(), Q(c.outputDir));
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

// Both split tabs pick their output folder the same way.
TEST_F(MainWindowTest, FolderPickersEndTheFolderWithADelimiter) {
    const struct {
        QAbstractButton* button;
        QLineEdit* field;
    } pickers[] = {{bySize.browseOutputFolderButton, bySize.outputFolderEdit},
                   {byLines.browseOutputFolderButton, byLines.outputFolderEdit}};
    const struct {
        std::optional<QString> answer;
        QString field;
    } cases[] = {
        {Q(NativePath("/tmp/x")), Q(NativePath("/tmp/x/"))},
        {Q(NativePath("/tmp/x/")), Q(NativePath("/tmp/x/"))},
        {Q(NativePath("/")), Q(NativePath("/"))},
        {std::nullopt, Q(NativePath("/kept/"))},  // cancelled
    };
    for (const auto& picker : pickers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(picker.button->objectName().toStdString() + " <- " +
                         c.answer.value_or("(cancel)").toStdString());
            picker.field->setText(Q(NativePath("/kept/")));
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
        bySize.inputEdit->setText(Q(input_));
        bySize.outputFolderEdit->setText(Q(out_.Path() + PathDelimiter()));
        bySize.pieceSizeEdit->setText(sizeText);
        bySize.unitCombo->setCurrentIndex(unitIndex);
    }

    void ExpectBarHiddenAtZero() {
        EXPECT_TRUE(frame.progressBar->isHidden());
        EXPECT_EQ(frame.progressBar->value(), 0);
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
        bySize.inputEdit->setText(Q(input));
        bySize.outputFolderEdit->setText(Q(out.Path() + PathDelimiter()));
        bySize.pieceSizeEdit->setText(c.sizeText);
        bySize.unitCombo->setCurrentIndex(c.unitIndex);
        ui.notices.clear();

        clickAndWait(bySize.splitButton);

        EXPECT_EQ(ui.notices, QStringList{"Done"});
        EXPECT_TRUE(ui.errors.isEmpty());
        ExpectBarHiddenAtZero();
        const std::vector<std::string> pieces = PiecesOfSplit(out.Path(), c.inputName);
        EXPECT_EQ(SizesOf(pieces), c.pieceSizes);
        EXPECT_EQ(Concatenated(pieces), contents);
        // The fields keep what they held.
        EXPECT_EQ(bySize.inputEdit->text(), Q(input));
        EXPECT_EQ(bySize.pieceSizeEdit->text(), c.sizeText);
        EXPECT_EQ(bySize.unitCombo->currentIndex(), c.unitIndex);
    }
}

TEST_F(SplitBinaryTest, PiecesUnitSplitsIntoThatManyPieces) {
    const std::string contents = PatternBytes(10);
    Fill("data.bin", contents, "3", 1);
    bySize.unitCombo->setCurrentIndex(bySize.unitCombo->findText("pieces"));
    clickAndWait(bySize.splitButton);

    EXPECT_EQ(ui.notices, QStringList{"Done"});
    EXPECT_TRUE(ui.errors.isEmpty());
    ExpectBarHiddenAtZero();
    const std::vector<std::string> pieces = PiecesOfSplit(out_.Path(), "data.bin");
    EXPECT_EQ(SizesOf(pieces), (std::vector<std::size_t>{4, 3, 3}));
    EXPECT_EQ(Concatenated(pieces), contents);

    // More pieces than bytes: the notice, and nothing more written.
    bySize.pieceSizeEdit->setText("11");
    clickAndWait(bySize.splitButton);
    EXPECT_EQ(ui.notices, (QStringList{"Done",
                                       "Number of pieces should not be more than the Input "
                                       "File size."}));
    EXPECT_EQ(out_.Entries().size(), 4u);  // the three pieces and their manifest
}

// The check box and the lost pieces beside it reach the split: recovery
// files beside the pieces, the notice says what they can rebuild, and with
// the largest piece deleted the join rebuilds it. The lost pieces go up to
// the pieces the fields give less one, for a number of pieces as for a size.
TEST_F(SplitBinaryTest, RecoveryCheckAndLostPiecesReachTheSplit) {
    const std::string contents = PatternBytes(1000000, 9);
    const int pieces = bySize.unitCombo->findText("pieces");
    const int bytes = bySize.unitCombo->findText("B");
    const struct {
        bool checked;
        QString size;
        int unit;
        std::size_t pieces;
        int most;  // lost pieces
    } cases[] = {
        {false, "4", pieces, 4, 3},
        {true, "4", pieces, 4, 3},
        // Nine pieces of 110,000 bytes and a short one of 10,000.
        {true, "110000", bytes, 10, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.toStdString() + (c.checked ? ", with recovery data" : ""));
        TempDir out;
        Fill("data.bin", contents, c.size, c.unit);
        bySize.outputFolderEdit->setText(Q(out.Path()));
        bySize.recoveryCheck->setChecked(c.checked);
        EXPECT_EQ(bySize.recoveryPiecesSpin->maximum(), c.most);
        EXPECT_EQ(bySize.recoveryPiecesSpin->value(), 1);
        ui.notices.clear();
        clickAndWait(bySize.splitButton);
        EXPECT_EQ(
            ui.notices,
            QStringList{c.checked ? "Done\nThe recovery data can rebuild 1 lost piece." : "Done"});
        EXPECT_TRUE(ui.errors.isEmpty());
        std::vector<std::string> pieceNames;
        std::size_t recoveryFiles = 0;
        std::string manifest;
        for (const std::string& name : out.Entries()) {
            if (name.ends_with(".par2")) {
                ++recoveryFiles;
            } else if (name.ends_with(".sha256")) {
                manifest = out / name;
            } else {
                pieceNames.push_back(name);
            }
        }
        EXPECT_EQ(pieceNames.size(), c.pieces);
        EXPECT_EQ(recoveryFiles > 1, c.checked);
        if (!c.checked) continue;
        // 1-data.bin-... is the largest, or one of them.
        const auto first = std::find_if(pieceNames.begin(), pieceNames.end(),
                                        [](const std::string& n) { return n.starts_with("1-"); });
        ASSERT_NE(first, pieceNames.end());
        std::filesystem::remove(FsPath(out / *first));
        ui.fileAnswers = {{Q(manifest)}};
        join.selectFilesButton->click();
        const std::string output = out / "joined.bin";
        join.outputEdit->setText(Q(output));
        ui.notices.clear();
        clickAndWait(join.joinButton);
        EXPECT_EQ(ui.notices, QStringList{Q("Done.\nPiece \"" + *first +
                                            "\" was rebuilt from the recovery data.")});
        EXPECT_TRUE(ReadFile(output) == contents);
        join.fileList->setRows({});
    }
    // The piece count followed as the fields change: a size the input does
    // not reach leaves the most any split can have.
    Fill("data.bin", contents, "3", pieces);
    EXPECT_EQ(bySize.recoveryPiecesSpin->maximum(), 2);
    bySize.pieceSizeEdit->setText("2000000");
    bySize.unitCombo->setCurrentIndex(bytes);
    EXPECT_EQ(bySize.recoveryPiecesSpin->maximum(), 32767);
    bySize.pieceSizeEdit->setText("500000");
    EXPECT_EQ(bySize.recoveryPiecesSpin->maximum(), 1);
}

TEST_F(SplitBinaryTest, OutputFolderWithoutDelimiterStillHoldsThePieces) {
    Fill("data.bin", PatternBytes(3000), "1", 1);
    bySize.outputFolderEdit->setText(Q(out_.Path()));
    clickAndWait(bySize.splitButton);
    EXPECT_EQ(ui.notices, QStringList{"Done"});
    EXPECT_EQ(SizesOf(PiecesOfSplit(out_.Path(), "data.bin")),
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
        bySize.inputEdit->setText(Q(input));
        bySize.outputFolderEdit->setText(Q(c.outputDir));
        bySize.pieceSizeEdit->setText(c.sizeText);
        bySize.unitCombo->setCurrentIndex(c.unitIndex);
        ui.notices.clear();

        clickAndWait(bySize.splitButton);

        EXPECT_EQ(ui.notices, QStringList{c.notice});
        EXPECT_TRUE(ui.errors.isEmpty());
        EXPECT_TRUE(out_.Entries().empty());
        ExpectBarHiddenAtZero();
    }
}

// The field takes any size its unit can stand for in 64 bits: above 2^31
// bytes, and up to the most gigabytes there are, the size is compared with
// the file's; beyond, the number is not one.
TEST_F(SplitBinaryTest, SizesUpToTheLargestTheUnitAllowsReachTheSizeCheck) {
    const struct {
        QString sizeText;
        int unitIndex;
        QString notice;  // or
        QString error;
    } cases[] = {
        {"2147483648", 0, "Split size should be less than Input File size.", ""},
        {"4294967295", 0, "Split size should be less than Input File size.", ""},
        {"8589934591", 3, "Split size should be less than Input File size.", ""},
        {"8589934592", 3, "", "'8589934592' is not a valid integer value."},
        {"99999999999999999999", 0, "", "'99999999999999999999' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeText.toStdString());
        Fill("data.bin", PatternBytes(100), c.sizeText, c.unitIndex);
        ui.notices.clear();
        ui.errors.clear();
        clickAndWait(bySize.splitButton);
        EXPECT_EQ(ui.notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(ui.errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_TRUE(out_.Entries().empty());
        EXPECT_TRUE(frame.progressBar->isHidden());
    }
}

// The named sizes, from the arrow on the size field or Alt+Down in it:
// each fills the field and the unit, in the largest unit that holds it
// whole; nothing else moves or changes.
TEST_F(SplitBinaryTest, NamedSizesFillTheFieldAndTheUnit) {
    window.show();
    auto* menu = child<QMenu>(bySize.pieceSizeEdit, "namedSizeMenu");
    auto* opener = child<QAction>(bySize.pieceSizeEdit, "namedSizesAction");
    ASSERT_TRUE(menu && opener);
    EXPECT_TRUE(bySize.pieceSizeEdit->actions().contains(opener));
    const QRect field = bySize.pieceSizeEdit->geometry();
    opener->trigger();
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    bySize.pieceSizeEdit->setFocus();
    QTest::keyClick(bySize.pieceSizeEdit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    const struct {
        const char* name;
        QString sizeText;
        QString unit;
    } cases[] = {
        {"fat32", "4294967295", "B"},  {"cd", "700", "MB"},   {"dvd", "4700000000", "B"},
        {"dvd-dl", "8500000000", "B"}, {"bd", "23866", "MB"}, {"mail", "15000000", "B"},
    };
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(items[static_cast<qsizetype>(i)]->text().startsWith(QString(c.name) + ": "));
        bySize.pieceSizeEdit->setText("7");
        bySize.unitCombo->setCurrentIndex(4);  // pieces
        items[static_cast<qsizetype>(i)]->trigger();
        EXPECT_EQ(bySize.pieceSizeEdit->text(), c.sizeText);
        EXPECT_EQ(bySize.unitCombo->currentText(), c.unit);
    }
    EXPECT_EQ(bySize.pieceSizeEdit->geometry(), field);
    window.close();
}

TEST_F(SplitBinaryTest, OpenErrorReachesTheErrorBoxAndTheWindowStaysUsable) {
    Fill("data.bin", PatternBytes(5000), "1", 1);
    // The wildcard matches data.bin, so the checks pass; the literal name does not open.
    const std::string wildcard = in_ / "dat?.bin";
    bySize.inputEdit->setText(Q(wildcard));
    clickAndWait(bySize.splitButton);

    EXPECT_EQ(ui.errors, QStringList{Q("Cannot open file \"" + wildcard + "\". " +
                                       ReasonFor(Failure::WildcardName) + ".")});
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_FALSE(frame.progressBar->isHidden());  // left showing after a failure
    EXPECT_TRUE(out_.Entries().empty());

    bySize.inputEdit->setText(Q(input_));
    clickAndWait(bySize.splitButton);
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.notices, QStringList{"Done"});
    ExpectBarHiddenAtZero();
    EXPECT_EQ(Concatenated(PiecesOfSplit(out_.Path(), "data.bin")), PatternBytes(5000));
}

TEST_F(SplitBinaryTest, TwoSplitsIntoOneFolderNeverOverwrite) {
    Fill("data.bin", PatternBytes(2000), "1", 1);
    clickAndWait(bySize.splitButton);
    clickAndWait(bySize.splitButton);
    EXPECT_EQ(ui.notices, (QStringList{"Done", "Done"}));
    // Two stems, each with pieces 1 and 2 and a manifest.
    const std::vector<std::string> names = out_.Entries();
    ASSERT_EQ(names.size(), 6u);
    std::set<std::string> stems;
    for (const std::string& name : names) {
        if (!name.ends_with(".sha256")) stems.insert(name.substr(name.find('-') + 1));
    }
    EXPECT_EQ(stems.size(), 2u);
}

// Notes the progress bar as each notice comes up.
class BarWatchingUi : public ScriptedModalUi {
  public:
    void showNotice(const QString& text) override {
        barAtNotice.push_back({!bar->isHidden(), bar->value()});
        ScriptedModalUi::showNotice(text);
    }
    QProgressBar* bar = nullptr;
    std::vector<std::pair<bool, int>> barAtNotice;  // shown, position
};

// Every operation shows the bar while it works, ends it at 100 under its
// notice, and hides it at 0 once the notice is closed.
TEST(ProgressBarTest, EachOperationShowsTheBarUntilItsNoticeIsClosed) {
    BarWatchingUi ui;
    MainWindow window(ui);
    FrameView frame(window);
    SplitBySizeTabView bySize(window);
    SplitByLinesTabView byLines(window);
    JoinTabView join(window);
    ui.bar = frame.progressBar;
    TempDir dir;
    TempDir out;
    WriteFile(dir / "data.bin", PatternBytes(10000));
    WriteFile(dir / "notes.txt", "1\n2\n3\n");
    bySize.inputEdit->setText(Q(dir / "data.bin"));
    bySize.outputFolderEdit->setText(Q(out.Path()));
    bySize.pieceSizeEdit->setText("4");
    byLines.inputEdit->setText(Q(dir / "notes.txt"));
    byLines.outputFolderEdit->setText(Q(out.Path()));
    join.fileList->setRows({Q(dir / "data.bin"), Q(dir / "notes.txt"), Q(dir / "data.bin")});
    join.outputEdit->setText(Q(out / "joined.bin"));

    for (QAbstractButton* button : {bySize.splitButton, byLines.splitButton, join.joinButton}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ui.barAtNotice.clear();
        clickAndWait(window, button);
        EXPECT_EQ(ui.barAtNotice, (std::vector<std::pair<bool, int>>{{true, 100}}));
        EXPECT_TRUE(frame.progressBar->isHidden());
        EXPECT_EQ(frame.progressBar->value(), 0);
    }
    EXPECT_EQ(ui.notices, (QStringList{"Done", "Done.", "Done."}));

    // A failed check never shows the bar.
    ui.barAtNotice.clear();
    bySize.pieceSizeEdit->clear();
    clickAndWait(window, bySize.splitButton);
    EXPECT_EQ(ui.barAtNotice, (std::vector<std::pair<bool, int>>{{false, 0}}));
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    window.show();
    ASSERT_TRUE(window.isVisible());
    frame.exitButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.errors.isEmpty());
}

}  // namespace
}  // namespace tavrin::testing
