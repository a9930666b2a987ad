// What the window tests share: the window with scripted dialogs, its
// widgets found by their role names, path conversion, and reading back the
// pieces a split wrote.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <string>
#include <vector>

#include "ops/files/path_rules.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/scripted_modal_ui.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_dir.h"
#include "window/file_list_widget.h"
#include "window/file_system_names.h"
#include "window/labeled_line_edit.h"
#include "window/main_window.h"
#include "window/unbounded_spin_box.h"

namespace tavrin::testing {

// A path's bytes as the window's fields hold them.
inline QString Q(const std::string& bytes) {
    return fromFileSystemBytes(bytes);
}
inline QStringList Q(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) list << Q(path);
    return list;
}

// The named child, failing the test when there is none.
template <class T>
T* child(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) ADD_FAILURE() << "no " << name;
    return found;
}

// The frame's own widgets.
struct FrameView {
    explicit FrameView(const MainWindow& window)
        : tabs(child<QTabWidget>(&window, "tabs")),
          progressBar(child<QProgressBar>(&window, "progressBar")),
          exitButton(child<QPushButton>(&window, "exitButton")),
          aboutLink(child<QLabel>(&window, "aboutLink")) {}
    QTabWidget* tabs;
    QProgressBar* progressBar;
    QPushButton* exitButton;
    QLabel* aboutLink;
};

// The widgets of the Split Binary File tab.
struct SplitBySizeTabView {
    explicit SplitBySizeTabView(const MainWindow& window)
        : tab(child<QWidget>(&window, "splitBySizeTab")),
          inputEdit(child<LabeledLineEdit>(tab, "inputEdit")),
          browseInputButton(child<QToolButton>(tab, "browseInputButton")),
          sizeLabel(child<QLabel>(tab, "sizeLabel")),
          outputFolderEdit(child<LabeledLineEdit>(tab, "outputFolderEdit")),
          browseOutputFolderButton(child<QToolButton>(tab, "browseOutputFolderButton")),
          pieceSizeEdit(child<LabeledLineEdit>(tab, "pieceSizeEdit")),
          unitCombo(child<QComboBox>(tab, "unitCombo")),
          recoveryCheck(child<QCheckBox>(tab, "recoveryCheck")),
          recoveryPiecesSpin(child<QSpinBox>(tab, "recoveryPiecesSpin")),
          headingLabel(child<QLabel>(tab, "headingLabel")),
          splitButton(child<QPushButton>(tab, "splitButton")) {}
    QWidget* tab;
    LabeledLineEdit* inputEdit;
    QToolButton* browseInputButton;
    QLabel* sizeLabel;
    LabeledLineEdit* outputFolderEdit;
    QToolButton* browseOutputFolderButton;
    LabeledLineEdit* pieceSizeEdit;
    QComboBox* unitCombo;
    QCheckBox* recoveryCheck;
    QSpinBox* recoveryPiecesSpin;
    QLabel* headingLabel;
    QPushButton* splitButton;
};

// The widgets of the Split Text File tab.
struct SplitByLinesTabView {
    explicit SplitByLinesTabView(const MainWindow& window)
        : tab(child<QWidget>(&window, "splitByLinesTab")),
          inputEdit(child<LabeledLineEdit>(tab, "inputEdit")),
          browseInputButton(child<QToolButton>(tab, "browseInputButton")),
          outputFolderEdit(child<LabeledLineEdit>(tab, "outputFolderEdit")),
          browseOutputFolderButton(child<QToolButton>(tab, "browseOutputFolderButton")),
          linesPerFileLabel(child<QLabel>(tab, "linesPerFileLabel")),
          linesPerFileEdit(child<UnboundedSpinBox>(tab, "linesPerFileEdit")),
          repeatFirstLineCheck(child<QCheckBox>(tab, "repeatFirstLineCheck")),
          headingLabel(child<QLabel>(tab, "headingLabel")),
          splitButton(child<QPushButton>(tab, "splitButton")) {}
    QWidget* tab;
    LabeledLineEdit* inputEdit;
    QToolButton* browseInputButton;
    LabeledLineEdit* outputFolderEdit;
    QToolButton* browseOutputFolderButton;
    QLabel* linesPerFileLabel;
    UnboundedSpinBox* linesPerFileEdit;
    QCheckBox* repeatFirstLineCheck;
    QLabel* headingLabel;
    QPushButton* splitButton;
};

// The widgets of the Join File tab.
struct JoinTabView {
    explicit JoinTabView(const MainWindow& window)
        : tab(child<QWidget>(&window, "joinTab")),
          selectFilesButton(child<QPushButton>(tab, "selectFilesButton")),
          clearListButton(child<QPushButton>(tab, "clearListButton")),
          joinButton(child<QPushButton>(tab, "joinButton")),
          outputEdit(child<LabeledLineEdit>(tab, "outputEdit")),
          browseOutputButton(child<QToolButton>(tab, "browseOutputButton")),
          fileList(child<FileListWidget>(tab, "fileList")),
          moveUpButton(child<QToolButton>(tab, "moveUpButton")),
          moveDownButton(child<QToolButton>(tab, "moveDownButton")),
          removeButton(child<QToolButton>(tab, "removeButton")) {}
    QWidget* tab;
    QPushButton* selectFilesButton;
    QPushButton* clearListButton;
    QPushButton* joinButton;
    LabeledLineEdit* outputEdit;
    QToolButton* browseOutputButton;
    FileListWidget* fileList;
    QToolButton* moveUpButton;
    QToolButton* moveDownButton;
    QToolButton* removeButton;
};

// Turns the window's event loop until its operation has ended (notice or
// error closed). A guard, not a timing: a hung operation fails the test.
inline void waitForOperation(const MainWindow& window) {
    QElapsedTimer timer;
    timer.start();
    while (window.isOperationRunning()) {
        if (timer.elapsed() > 60000) {
            ADD_FAILURE() << "the operation did not end";
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Clicks a button that starts an operation and waits for the operation.
inline void clickAndWait(const MainWindow& window, QAbstractButton* button) {
    button->click();
    waitForOperation(window);
}

// Every test gets a fresh window whose modal parts answer from a script.
class WindowTest : public ::testing::Test {
  protected:
    void clickAndWait(QAbstractButton* button) { testing::clickAndWait(window, button); }

    // Splits in / name into 1 KB pieces in out from the first tab, as a user
    // would; the pieces in number order.
    std::vector<std::string> splitIntoKilobytes(const TempDir& in, const std::string& name,
                                                const TempDir& out) {
        bySize.inputEdit->setText(Q(in / name));
        bySize.outputFolderEdit->setText(Q(out.Path()));
        bySize.pieceSizeEdit->setText("1");
        clickAndWait(bySize.splitButton);
        return PiecesOfSplit(out.Path(), name);
    }

    ScriptedModalUi ui;
    MainWindow window{ui};
    FrameView frame{window};
    SplitBySizeTabView bySize{window};
    SplitByLinesTabView byLines{window};
    JoinTabView join{window};
};

inline std::vector<std::size_t> SizesOf(const std::vector<std::string>& paths) {
    std::vector<std::size_t> sizes;
    for (const std::string& path : paths) sizes.push_back(ReadFile(path).size());
    return sizes;
}

inline std::string Concatenated(const std::vector<std::string>& paths) {
    std::string all;
    for (const std::string& path : paths) all += ReadFile(path);
    return all;
}

}  // namespace tavrin::testing
