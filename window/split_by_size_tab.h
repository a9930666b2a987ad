// The "Split Binary File" tab: an input file, an output folder and a piece
// size with its unit, or a number of pieces, and whether to add recovery
// data and how many lost pieces it rebuilds; Split cuts the input into pieces of that size, or into
// that many, with recovery data beside them when asked for.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "ops/split/split_by_size.h"
#include "window/labeled_line_edit.h"

namespace tavrin {

class GeneralErrorHandler;
class ModalUi;
class OperationRunner;
class SplitFileFields;
struct FileDialogSettings;

class SplitBySizeTab : public QWidget {
    Q_OBJECT
  public:
    // openDialog is the open dialog's memory, shared with the other pickers.
    SplitBySizeTab(ModalUi& modalUi, FileDialogSettings& openDialog, GeneralErrorHandler& errors,
                   OperationRunner& runner, QWidget* parent = nullptr);

    // The fields in the order the Tab key visits them.
    QList<QWidget*> keyboardOrder() const;
    // Whether the button that starts this tab's operation can be pressed.
    void setStartEnabled(bool enabled);
    // Takes a file as the input picker does.
    void openInput(const QString& path);

  private:
    void split();
    // The size label shows the size of whatever the input field names when
    // it is a file, and nothing otherwise.
    void showInputSize();
    void setSizeLabel(const QString& text);
    SizeUnit chosenUnit() const;
    // The lost pieces the recovery data may be asked to rebuild follow the
    // pieces the fields give: 1 to their number less one.
    void followPieceCount();
    // A size from the named sizes' menu, in the largest unit that shows it whole.
    void takeNamedSize(qint64 bytes);

    OperationRunner& m_runner;

    SplitFileFields* m_fileFields;
    QLabel* m_sizeLabel;
    LabeledLineEdit* m_pieceSizeEdit;
    QComboBox* m_unitCombo;
    QCheckBox* m_recoveryCheck;
    QSpinBox* m_recoveryPiecesSpin;
    QPushButton* m_splitButton;
};

}  // namespace tavrin
