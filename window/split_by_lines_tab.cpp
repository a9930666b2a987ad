/*
 * Builds the text-split tab from the shared file rows, a lines-per-file count and a
 * repeat-first-line box. Split reads the fields into a request and hands the runner an operation
 * holding its own copy of that request.
 */
#include "window/split_by_lines_tab.h"

#include "ops/split/split_by_lines.h"
#include "window/file_system_names.h"
#include "window/general_error_handler.h"
#include "window/operation_runner.h"
#include "window/split_file_fields.h"
#include "window/tab_widgets.h"

namespace tavrin {

SplitByLinesTab::SplitByLinesTab(ModalUi& modalUi, FileDialogSettings& openDialog,
                                 GeneralErrorHandler& errors, OperationRunner& runner,
                                 QWidget* parent)
    : QWidget(parent), m_runner(runner) {
    setObjectName(QStringLiteral("splitByLinesTab"));
    m_fileFields = new SplitFileFields(this, modalUi, openDialog, errors,
                                       QStringLiteral("Select a file having text."));
    m_linesPerFileLabel = new QLabel(QStringLiteral("Lines Per File"), this);
    m_linesPerFileLabel->setObjectName(QStringLiteral("linesPerFileLabel"));
    m_linesPerFileLabel->move(24, 112);
    m_linesPerFileLabel->adjustSize();
    m_linesPerFileEdit = new UnboundedSpinBox(this);
    m_linesPerFileEdit->setObjectName(QStringLiteral("linesPerFileEdit"));
    m_linesPerFileEdit->setGeometry(25, 129, 65, 22);
    // Ten lines per file until the user changes it.
    m_linesPerFileEdit->setValue(10);
    m_linesPerFileLabel->setBuddy(m_linesPerFileEdit);
    m_linesPerFileEdit->setAccessibleName(QStringLiteral("Lines Per File"));
    m_repeatFirstLineCheck = new QCheckBox(QStringLiteral("Repeat first line in every file"), this);
    m_repeatFirstLineCheck->setObjectName(QStringLiteral("repeatFirstLineCheck"));
    // Beside the number it changes the meaning of, in the column the first
    // tab gives the size unit: below it, the heading would cover its caption.
    m_repeatFirstLineCheck->setGeometry(156, 129, m_repeatFirstLineCheck->sizeHint().width(), 22);
    makeHeading(this, QStringLiteral("Text File"), {153, 163, 80, 24});
    m_splitButton = makePushButton(this, QStringLiteral("&Split"), {146, 194, 93, 25},
                                   QStringLiteral("splitButton"));

    errors.connect(m_splitButton, [this] { split(); });
}

void SplitByLinesTab::setStartEnabled(bool enabled) {
    m_splitButton->setEnabled(enabled);
}

// Unlike the binary tab, the output folder comes before the line count here.
QList<QWidget*> SplitByLinesTab::keyboardOrder() const {
    // Each "..." right after its field.
    return {m_fileFields->inputEdit(),
            m_fileFields->browseInputButton(),
            m_fileFields->outputFolderEdit(),
            m_fileFields->browseOutputFolderButton(),
            m_linesPerFileEdit,
            m_repeatFirstLineCheck,
            m_splitButton};
}

void SplitByLinesTab::split() {
    // The fields are read at the moment of the press. Names pass through toFileSystemBytes, and
    // the count is 0 when the field's text does not parse as a 32-bit number.
    const SplitByLinesRequest request{toFileSystemBytes(m_fileFields->inputEdit()->text()),
                                      toFileSystemBytes(m_fileFields->outputFolderEdit()->text()),
                                      m_linesPerFileEdit->value(),
                                      m_repeatFirstLineCheck->isChecked()};
    // The request is captured by value: the operation runs on the worker thread after this method
    // has returned, and never reads the widgets. When another operation is running, start returns
    // false and this press starts nothing.
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestSplitByLines(request, progress, notifier);
    });
}

}  // namespace tavrin
