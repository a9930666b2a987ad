/*
 * Builds the input and output rows on the given tab and keeps them in step. A file that is picked,
 * dropped or passed to takeInput fills the input, replaces the output folder with the input's
 * folder, and emits inputTaken. Both pickers are wired through the error handler and run the modal
 * dialogs. The object is parented to the tab, so it lives as long as the widgets it builds.
 */
#include "window/split_file_fields.h"

#include "window/file_drop_target.h"
#include "window/general_error_handler.h"
#include "window/pickers.h"
#include "window/tab_widgets.h"

namespace tavrin {

SplitFileFields::SplitFileFields(QWidget* tab, ModalUi& modalUi, FileDialogSettings& openDialog,
                                 GeneralErrorHandler& errors, const QString& inputPickerTitle)
    : QObject(tab),
      m_tab(tab),
      m_modalUi(modalUi),
      m_openDialog(openDialog),
      m_inputPickerTitle(inputPickerTitle) {
    m_inputEdit = new LabeledLineEdit(QStringLiteral("Input Filename"), {21, 40, 265, 21}, tab);
    m_inputEdit->setObjectName(QStringLiteral("inputEdit"));
    m_browseInputButton =
        makeBrowseButton(tab, {297, 40, 23, 22}, QStringLiteral("browseInputButton"),
                         QStringLiteral("Choose input file"));
    m_outputFolderEdit =
        new LabeledLineEdit(QStringLiteral("Output Directory"), {23, 84, 265, 21}, tab);
    m_outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    m_browseOutputFolderButton =
        makeBrowseButton(tab, {297, 81, 23, 22}, QStringLiteral("browseOutputFolderButton"),
                         QStringLiteral("Choose output folder"));

    auto* inputDrop = new FileDropTarget(m_inputEdit);
    // When several files are dropped, only the first is taken.
    connect(inputDrop, &FileDropTarget::filesDropped, this,
            [this](const QStringList& files) { takeInput(files.first()); });
    errors.connect(m_browseInputButton, [this] { browseInput(); });
    errors.connect(m_browseOutputFolderButton, [this] { browseOutputFolder(); });
}

void SplitFileFields::browseInput() {
    const std::optional<QString> input =
        pickInputFile(m_modalUi, m_tab, m_openDialog, m_inputPickerTitle);
    // A cancelled picker leaves both fields as they were.
    if (input) takeInput(*input);
}

void SplitFileFields::takeInput(const QString& path) {
    // Whatever listens to the input's textChanged runs here, before the output folder changes and
    // before inputTaken is emitted.
    m_inputEdit->setText(path);
    // The pieces go next to the input unless the user says otherwise.
    m_outputFolderEdit->setText(folderOf(path));
    emit inputTaken(path);
}

void SplitFileFields::browseOutputFolder() {
    // A cancelled chooser leaves the folder field as it was.
    if (const std::optional<QString> folder = pickOutputFolder(m_modalUi, m_tab)) {
        m_outputFolderEdit->setText(*folder);
    }
}

}  // namespace tavrin
