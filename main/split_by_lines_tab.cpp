/*
 * Builds the Split Text File tab at fixed design positions and wires it up. A picked or dropped
 * file fills the input field and sets the output folder to that file's folder. The browse buttons
 * and Split run through the GeneralErrorHandler's connect. Split packs the fields into a
 * SplitByLinesRequest that the OperationRunner runs with its progress sink and notifier.
 */
#include "split_by_lines_tab.h"

#include "file_drop_target.h"
#include "file_system_names.h"
#include "general_error_handler.h"
#include "modal_ui.h"
#include "operation_runner.h"
#include "pickers.h"
#include "split_by_lines.h"
#include "tab_widgets.h"

namespace tavrin {

SplitByLinesTab::SplitByLinesTab(ModalUi& modalUi, FileDialogSettings& openDialog,
                                 GeneralErrorHandler& errors, OperationRunner& runner,
                                 QWidget* parent)
    : QWidget(parent), m_modalUi(modalUi), m_openDialog(openDialog), m_runner(runner) {
    setObjectName(QStringLiteral("splitByLinesTab"));
    m_inputEdit = new LabeledLineEdit(QStringLiteral("Input Filename"), {21, 40, 265, 21}, this);
    m_inputEdit->setObjectName(QStringLiteral("inputEdit"));
    m_browseInputButton =
        makeBrowseButton(this, {297, 40, 23, 22}, QStringLiteral("browseInputButton"),
                         QStringLiteral("Choose input file"));
    m_outputFolderEdit =
        new LabeledLineEdit(QStringLiteral("Output Directory"), {23, 84, 265, 21}, this);
    m_outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    m_browseOutputFolderButton =
        makeBrowseButton(this, {297, 81, 23, 22}, QStringLiteral("browseOutputFolderButton"),
                         QStringLiteral("Choose output folder"));
    m_linesPerFileLabel = new QLabel(QStringLiteral("Lines Per File"), this);
    m_linesPerFileLabel->setObjectName(QStringLiteral("linesPerFileLabel"));
    m_linesPerFileLabel->move(24, 112);
    m_linesPerFileLabel->adjustSize();
    m_linesPerFileEdit = new UnboundedSpinBox(this);
    m_linesPerFileEdit->setObjectName(QStringLiteral("linesPerFileEdit"));
    m_linesPerFileEdit->setGeometry(25, 129, 65, 22);
    // Ten lines per file until the user changes it.
    m_linesPerFileEdit->setValue(10);
    // The spin box is the label's buddy, and its accessible name repeats the caption for screen
    // readers.
    m_linesPerFileLabel->setBuddy(m_linesPerFileEdit);
    m_linesPerFileEdit->setAccessibleName(QStringLiteral("Lines Per File"));
    makeHeading(this, QStringLiteral("Text File"), {153, 163, 80, 24});
    m_splitButton = makePushButton(this, QStringLiteral("&Split"), {146, 194, 93, 25},
                                   QStringLiteral("splitButton"));

    auto* inputDrop = new FileDropTarget(m_inputEdit);
    // Only the first of several dropped files is taken.
    connect(inputDrop, &FileDropTarget::filesDropped, this,
            [this](const QStringList& files) { takeInput(files.first()); });

    errors.connect(m_browseInputButton, [this] { browseInput(); });
    errors.connect(m_browseOutputFolderButton, [this] { browseOutputFolder(); });
    errors.connect(m_splitButton, [this] { split(); });
}

// The browse buttons are left out of the order.
QList<QWidget*> SplitByLinesTab::keyboardOrder() const {
    return {m_inputEdit, m_outputFolderEdit, m_linesPerFileEdit, m_splitButton};
}

void SplitByLinesTab::browseInput() {
    const std::optional<QString> input =
        pickInputFile(m_modalUi, this, m_openDialog, QStringLiteral("Select a file having text."));
    // A cancelled picker leaves both fields as they were.
    if (input) takeInput(*input);
}

void SplitByLinesTab::takeInput(const QString& path) {
    m_inputEdit->setText(path);
    // The output folder follows each new input, replacing any folder chosen before.
    m_outputFolderEdit->setText(folderOf(path));
}

void SplitByLinesTab::browseOutputFolder() {
    if (const std::optional<QString> folder = pickOutputFolder(m_modalUi, this)) {
        m_outputFolderEdit->setText(*folder);
    }
}

void SplitByLinesTab::split() {
    // The fields are read when Split is clicked, and the paths are turned into the file system's
    // bytes; no value is checked here.
    const SplitByLinesRequest request{toFileSystemBytes(m_inputEdit->text()),
                                      toFileSystemBytes(m_outputFolderEdit->text()),
                                      m_linesPerFileEdit->value()};
    // The request is captured by value, so the task keeps its own copy however long the runner
    // holds it.
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestSplitByLines(request, progress, notifier);
    });
}

}  // namespace tavrin
