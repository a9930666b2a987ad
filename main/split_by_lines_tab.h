// The "Split Text File" tab: a text file, an output folder and a number of
// lines per file; Split cuts the text into files of that many lines.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "labeled_line_edit.h"
#include "unbounded_spin_box.h"

namespace tavrin {

class GeneralErrorHandler;
class ModalUi;
class OperationRunner;
struct FileDialogSettings;

class SplitByLinesTab : public QWidget {
    Q_OBJECT
  public:
    // openDialog is the open dialog's memory, shared with the other pickers.
    SplitByLinesTab(ModalUi& modalUi, FileDialogSettings& openDialog, GeneralErrorHandler& errors,
                    OperationRunner& runner, QWidget* parent = nullptr);

    // The fields in the order the Tab key visits them.
    QList<QWidget*> keyboardOrder() const;

  private:
    void browseInput();
    // Fills the input field, and the fields that follow from it, with a
    // file picked or dropped.
    void takeInput(const QString& path);
    void browseOutputFolder();
    void split();

    ModalUi& m_modalUi;
    FileDialogSettings& m_openDialog;
    OperationRunner& m_runner;

    LabeledLineEdit* m_inputEdit;
    QToolButton* m_browseInputButton;
    LabeledLineEdit* m_outputFolderEdit;
    QToolButton* m_browseOutputFolderButton;
    QLabel* m_linesPerFileLabel;
    UnboundedSpinBox* m_linesPerFileEdit;
    QPushButton* m_splitButton;
};

}  // namespace tavrin
