/*
 * Builds the Split Binary File tab and wires it up the way the text tab is wired, with a size
 * label and a unit box besides. Every change to the input field's text refreshes the size label,
 * which shows a size only while the path names an existing file. A picked or dropped file also
 * sets the output folder to that file's folder. Split packs the input, the folder, the size as
 * typed and the unit's index into a SplitBySizeRequest for the OperationRunner.
 */
#include "split_by_size_tab.h"

#include "file_drop_target.h"
#include "file_search.h"
#include "file_system_names.h"
#include "general_error_handler.h"
#include "modal_ui.h"
#include "operation_runner.h"
#include "pickers.h"
#include "size_text.h"
#include "split_by_size.h"
#include "tab_widgets.h"

namespace tavrin {

SplitBySizeTab::SplitBySizeTab(ModalUi& modalUi, FileDialogSettings& openDialog,
                               GeneralErrorHandler& errors, OperationRunner& runner,
                               QWidget* parent)
    : QWidget(parent), m_modalUi(modalUi), m_openDialog(openDialog), m_runner(runner) {
    setObjectName(QStringLiteral("splitBySizeTab"));
    m_inputEdit = new LabeledLineEdit(QStringLiteral("Input Filename"), {21, 40, 265, 21}, this);
    m_inputEdit->setObjectName(QStringLiteral("inputEdit"));
    m_browseInputButton =
        makeBrowseButton(this, {297, 40, 23, 22}, QStringLiteral("browseInputButton"),
                         QStringLiteral("Choose input file"));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    // The size label stays empty until an input is given, and sits just below the input field
    // toward its right end.
    m_sizeLabel->move(208, 64);
    m_outputFolderEdit =
        new LabeledLineEdit(QStringLiteral("Output Directory"), {23, 84, 265, 21}, this);
    m_outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    m_browseOutputFolderButton =
        makeBrowseButton(this, {297, 81, 23, 22}, QStringLiteral("browseOutputFolderButton"),
                         QStringLiteral("Choose output folder"));
    m_pieceSizeEdit = new LabeledLineEdit(QStringLiteral("Split Size"), {23, 129, 121, 21}, this);
    m_pieceSizeEdit->setObjectName(QStringLiteral("pieceSizeEdit"));
    m_unitCombo = new QComboBox(this);
    m_unitCombo->setObjectName(QStringLiteral("unitCombo"));
    m_unitCombo->setGeometry(156, 129, 49, 21);
    m_unitCombo->addItems(
        {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    // Index 1, KB, is the default; an item's place in this list is the unit index Split sends.
    m_unitCombo->setCurrentIndex(1);
    m_unitCombo->setAccessibleName(QStringLiteral("Split size unit"));
    // A screen reader on Linux names a combo box by its current item and takes
    // its caption from a label. The unit has no caption on screen, so a label
    // of no size carries it.
    auto* unitCaption = new QLabel(QStringLiteral("Split size unit"), this);
    unitCaption->setObjectName(QStringLiteral("unitCaption"));
    // Zero size, at the combo box's place: a screen reader hears it, but it is not seen.
    unitCaption->setGeometry(156, 129, 0, 0);
    unitCaption->setBuddy(m_unitCombo);
    makeHeading(this, QStringLiteral("Binary"), {163, 163, 60, 24});
    m_splitButton = makePushButton(this, QStringLiteral("&Split"), {146, 194, 93, 25},
                                   QStringLiteral("splitButton"));

    // Fires for typing, pasting and setText alike, so a picked or dropped file refreshes the label
    // too.
    connect(m_inputEdit, &QLineEdit::textChanged, this, &SplitBySizeTab::showInputSize);

    auto* inputDrop = new FileDropTarget(m_inputEdit);
    connect(inputDrop, &FileDropTarget::filesDropped, this,
            [this](const QStringList& files) { takeInput(files.first()); });

    errors.connect(m_browseInputButton, [this] { browseInput(); });
    errors.connect(m_browseOutputFolderButton, [this] { browseOutputFolder(); });
    errors.connect(m_splitButton, [this] { split(); });
}

QList<QWidget*> SplitBySizeTab::keyboardOrder() const {
    // The output folder comes last, after Split; the browse buttons are left out.
    return {m_inputEdit, m_unitCombo, m_pieceSizeEdit, m_splitButton, m_outputFolderEdit};
}

namespace {

// The label's text for a path: the file's size as FormatSizeText writes it, between "[Size: " and
// "]".
QString sizeText(const QString& path) {
    return QStringLiteral("[Size: ") +
           QString::fromStdString(FormatSizeText(FileSizeOf(toFileSystemBytes(path)))) +
           QStringLiteral("]");
}

}  // namespace

void SplitBySizeTab::browseInput() {
    const std::optional<QString> input =
        pickInputFile(m_modalUi, this, m_openDialog, QStringLiteral("Select a file."));
    if (input) takeInput(*input);
}

void SplitBySizeTab::takeInput(const QString& path) {
    m_inputEdit->setText(path);
    // The file's size, even should it have gone meanwhile (0 bytes).
    setSizeLabel(sizeText(path));
    m_outputFolderEdit->setText(folderOf(path));
}

void SplitBySizeTab::showInputSize() {
    const QString path = m_inputEdit->text();
    // An empty field, or a path that names no existing file, clears the label.
    const bool isFile = !path.isEmpty() && FileExists(toFileSystemBytes(path));
    setSizeLabel(isFile ? sizeText(path) : QString());
}

void SplitBySizeTab::setSizeLabel(const QString& text) {
    m_sizeLabel->setText(text);
    // Resized to fit the new text, since the label was created with none.
    m_sizeLabel->adjustSize();
}

void SplitBySizeTab::browseOutputFolder() {
    if (const std::optional<QString> folder = pickOutputFolder(m_modalUi, this)) {
        m_outputFolderEdit->setText(*folder);
    }
}

void SplitBySizeTab::split() {
    const SplitBySizeRequest request{
        toFileSystemBytes(m_inputEdit->text()), toFileSystemBytes(m_outputFolderEdit->text()),
        toFileSystemBytes(m_pieceSizeEdit->text()), m_unitCombo->currentIndex()};
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestSplitBySize(request, progress, notifier);
    });
}

}  // namespace tavrin
