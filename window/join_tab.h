// The "Join File" tab: a list of files in join order, edited with Select
// Files, Clear List and the move and remove buttons, and an output file;
// Join writes the listed files one after another into the output,
// rebuilding a lost piece from the recovery data beside the pieces.
#pragma once

#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include "window/file_list_widget.h"
#include "window/labeled_line_edit.h"
#include "window/modal_ui.h"

namespace tavrin {

class GeneralErrorHandler;
class OperationRunner;

class JoinTab : public QWidget {
    Q_OBJECT
  public:
    // openDialog is the open dialog's memory, shared with the input pickers
    // of the split tabs: Select Files keeps the title they last set.
    JoinTab(ModalUi& modalUi, FileDialogSettings& openDialog, GeneralErrorHandler& errors,
            OperationRunner& runner, QWidget* parent = nullptr);

    // The fields in the order the Tab key visits them.
    QList<QWidget*> keyboardOrder() const;
    // Whether the button that starts this tab's operation can be pressed.
    void setStartEnabled(bool enabled);
    // Each time the window is activated: long paths scroll this far sideways.
    void windowActivated();
    // Replaces the list with files, as Select Files does (a manifest among
    // them, a recovery file of a split, another tool's numbered piece or
    // checksum list, gives its set's pieces).
    void setFiles(const QStringList& files);
    // Whether path stands for a set's pieces (their manifest, one of their
    // recovery files, another tool's checksum list or numbered piece),
    // which go to this tab.
    static bool standsForPieces(const QString& path);

  private:
    void selectFiles();
    // A split's manifest or recovery file among the files (with none but
    // its pieces beside it), or another tool's numbered pieces or checksum
    // list, fills the list with the set's pieces in order and, when no
    // output is named yet, proposes the original's name beside them. False
    // when there is none.
    bool fillFromSet(const QStringList& files);
    void clearList();
    void join();
    void browseOutput();
    void moveSelectedUp();
    void moveSelectedDown();
    void removeSelected();

    ModalUi& m_modalUi;
    FileDialogSettings& m_openDialog;
    FileDialogSettings m_saveDialog;
    OperationRunner& m_runner;

    QPushButton* m_selectFilesButton;
    QPushButton* m_clearListButton;
    QPushButton* m_joinButton;
    LabeledLineEdit* m_outputEdit;
    QToolButton* m_browseOutputButton;
    FileListWidget* m_fileList;
    QToolButton* m_moveUpButton;
    QToolButton* m_moveDownButton;
    QToolButton* m_removeButton;
};

}  // namespace tavrin
