// The "Split Text File" tab: a text file, an output folder and a number of
// lines per file; Split cuts the text into files of that many lines, each
// opening with the input's first line when the user asks for it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "window/unbounded_spin_box.h"

namespace tavrin {

class GeneralErrorHandler;
class ModalUi;
class OperationRunner;
class SplitFileFields;
struct FileDialogSettings;

class SplitByLinesTab : public QWidget {
    Q_OBJECT
  public:
    // openDialog is the open dialog's memory, shared with the other pickers.
    SplitByLinesTab(ModalUi& modalUi, FileDialogSettings& openDialog, GeneralErrorHandler& errors,
                    OperationRunner& runner, QWidget* parent = nullptr);

    // The fields in the order the Tab key visits them.
    QList<QWidget*> keyboardOrder() const;
    // Whether the button that starts this tab's operation can be pressed.
    void setStartEnabled(bool enabled);

  private:
    void split();

    OperationRunner& m_runner;

    SplitFileFields* m_fileFields;
    QLabel* m_linesPerFileLabel;
    UnboundedSpinBox* m_linesPerFileEdit;
    QCheckBox* m_repeatFirstLineCheck;
    QPushButton* m_splitButton;
};

}  // namespace tavrin
