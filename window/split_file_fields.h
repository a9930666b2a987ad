// The two rows both split tabs begin with: the input file and the output
// folder, each with its "..." picker. A file picked or dropped on the input
// field fills the input, and the output folder becomes the input's folder.
#pragma once

#include <QObject>
#include <QString>
#include <QToolButton>

#include "window/labeled_line_edit.h"

namespace tavrin {

class GeneralErrorHandler;
class ModalUi;
struct FileDialogSettings;

class SplitFileFields : public QObject {
    Q_OBJECT
  public:
    // Builds the rows on tab. The input picker uses the shared open dialog
    // with the given title.
    SplitFileFields(QWidget* tab, ModalUi& modalUi, FileDialogSettings& openDialog,
                    GeneralErrorHandler& errors, const QString& inputPickerTitle);

    LabeledLineEdit* inputEdit() const { return m_inputEdit; }
    LabeledLineEdit* outputFolderEdit() const { return m_outputFolderEdit; }
    // Fills the input, and the output folder with the input's folder.
    void takeInput(const QString& path);
    QToolButton* browseInputButton() const { return m_browseInputButton; }
    QToolButton* browseOutputFolderButton() const { return m_browseOutputFolderButton; }

  signals:
    // A file was picked or dropped and the fields are filled.
    void inputTaken(const QString& path);

  private:
    void browseInput();
    void browseOutputFolder();

    QWidget* m_tab;
    ModalUi& m_modalUi;
    FileDialogSettings& m_openDialog;
    QString m_inputPickerTitle;

    LabeledLineEdit* m_inputEdit;
    QToolButton* m_browseInputButton;
    LabeledLineEdit* m_outputFolderEdit;
    QToolButton* m_browseOutputFolderButton;
};

}  // namespace tavrin
