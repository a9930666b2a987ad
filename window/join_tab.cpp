#include "window/join_tab.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/join/join_files.h"
#include "ops/pieces/piece_order.h"
#include "ops/sets/set_finder.h"
#include "window/file_drop_target.h"
#include "window/file_system_names.h"
#include "window/general_error_handler.h"
#include "window/operation_runner.h"
#include "window/tab_widgets.h"

namespace tavrin {
namespace {

constexpr int kRowHeight = 13;
constexpr int kHorizontalExtent = 1000;

// Window captions treat "[*]" as a placeholder; a path may hold it.
QString literalCaption(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// The pieces of one split in the order of their numbers, whatever order the
// dialog or the drop gave them in; any other list as it is.
QStringList inPieceOrder(const QStringList& files) {
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(toFileSystemBytes(file));
    QStringList ordered;
    for (const std::string& path : InPieceOrder(std::move(paths))) {
        ordered << fromFileSystemBytes(path);
    }
    return ordered;
}

// A split's set chosen or dropped by its manifest or one of its recovery
// files (alone, or with pieces of it), or another tool's numbered pieces
// or checksum list: its pieces that lie there, in the order the join takes
// them, and the original's path beside them.
struct SetChoice {
    QStringList pieces;
    QString original;
};

std::optional<SetFinding> findSet(const std::vector<std::string>& paths) {
    try {
        return FindSet(paths);
    } catch (const std::exception&) {
        // Unreadable: it stays in the list, and the join says what is wrong.
        return std::nullopt;
    }
}

std::optional<SetChoice> setChoice(const QStringList& files) {
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(toFileSystemBytes(file));
    const std::optional<SetFinding> finding = findSet(paths);
    // A list of our pieces alone stays the user's list.
    if (!finding || !finding->refusal.empty() || !StandsForWholeSet(paths, *finding)) {
        return std::nullopt;
    }
    const SplitSet& set = *finding->set;
    SetChoice choice;
    std::vector<std::string> pieces;
    for (const SetPiece& piece : set.pieces) {
        if (EntryExists(piece.path)) pieces.push_back(piece.path);
    }
    for (const std::string& piece : pieces) choice.pieces << fromFileSystemBytes(piece);
    // A checksum list chosen that the pieces alone would not lead the join
    // to again stays in the list, for the join to verify against.
    if (set.list && !pieces.empty()) {
        const std::optional<SetFinding> again = findSet(pieces);
        if (!again || !again->set || again->set->contractPath != set.contractPath) {
            choice.pieces << fromFileSystemBytes(set.contractPath);
        }
    }
    // Only a name that is no place; else the user names the output.
    if (const std::optional<std::string> name = OriginalName(set)) {
        choice.original = fromFileSystemBytes(
            set.folder.empty() ? *name : WithTrailingDelimiter(set.folder) + *name);
    }
    return choice;
}

}  // namespace

JoinTab::JoinTab(ModalUi& modalUi, FileDialogSettings& openDialog, GeneralErrorHandler& errors,
                 OperationRunner& runner, QWidget* parent)
    : QWidget(parent), m_modalUi(modalUi), m_openDialog(openDialog), m_runner(runner) {
    setObjectName(QStringLiteral("joinTab"));
    m_selectFilesButton = makePushButton(this, QStringLiteral("&Select Files"), {42, 4, 89, 25},
                                         QStringLiteral("selectFilesButton"));
    m_clearListButton = makePushButton(this, QStringLiteral("Clear &List"), {142, 4, 89, 25},
                                       QStringLiteral("clearListButton"));
    m_joinButton = makePushButton(this, QStringLiteral("&Join"), {242, 4, 89, 25},
                                  QStringLiteral("joinButton"));
    m_outputEdit = new LabeledLineEdit(QStringLiteral("Output Filename"), {42, 50, 281, 21}, this);
    m_outputEdit->setObjectName(QStringLiteral("outputEdit"));
    m_browseOutputButton =
        makeBrowseButton(this, {329, 50, 23, 22}, QStringLiteral("browseOutputButton"),
                         QStringLiteral("Choose output file"));
    m_fileList = new FileListWidget(kRowHeight, this);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setGeometry(42, 83, 310, 184);
    m_fileList->setAccessibleName(QStringLiteral("Files to join"));
    m_moveUpButton =
        makePictureButton(this, {7, 114, 28, 28}, QStringLiteral("moveUpButton"),
                          QStringLiteral(":/tavrin/arrow_up.png"), 20, QStringLiteral("Move up"));
    m_moveDownButton = makePictureButton(this, {7, 148, 28, 28}, QStringLiteral("moveDownButton"),
                                         QStringLiteral(":/tavrin/arrow_down.png"), 20,
                                         QStringLiteral("Move down"));
    m_removeButton =
        makePictureButton(this, {7, 182, 28, 28}, QStringLiteral("removeButton"),
                          QStringLiteral(":/tavrin/scissors.png"), 26, QStringLiteral("Remove"));

    // The keys in the list do what the buttons beside it do.
    connect(m_fileList, &FileListWidget::removeRequested, this,
            [this, &errors] { errors.run([this] { removeSelected(); }); });
    connect(m_fileList, &FileListWidget::moveUpRequested, this,
            [this, &errors] { errors.run([this] { moveSelectedUp(); }); });
    connect(m_fileList, &FileListWidget::moveDownRequested, this,
            [this, &errors] { errors.run([this] { moveSelectedDown(); }); });

    // Files dropped on the list join its end.
    auto* listDrop = new FileDropTarget(m_fileList->viewport());
    connect(listDrop, &FileDropTarget::filesDropped, this, [this](const QStringList& files) {
        if (!fillFromSet(files)) m_fileList->setRows(inPieceOrder(m_fileList->rows() + files));
    });

    errors.connect(m_selectFilesButton, [this] { selectFiles(); });
    errors.connect(m_clearListButton, [this] { clearList(); });
    errors.connect(m_joinButton, [this] { join(); });
    errors.connect(m_browseOutputButton, [this] { browseOutput(); });
    errors.connect(m_moveUpButton, [this] { moveSelectedUp(); });
    errors.connect(m_moveDownButton, [this] { moveSelectedDown(); });
    errors.connect(m_removeButton, [this] { removeSelected(); });
}

void JoinTab::setStartEnabled(bool enabled) {
    m_joinButton->setEnabled(enabled);
}

QList<QWidget*> JoinTab::keyboardOrder() const {
    // The buttons that edit the list right after it, the "..." after its field.
    return {m_fileList,          m_moveUpButton, m_moveDownButton,
            m_removeButton,      m_outputEdit,   m_browseOutputButton,
            m_selectFilesButton, m_joinButton,   m_clearListButton};
}

void JoinTab::windowActivated() {
    m_fileList->setHorizontalExtent(kHorizontalExtent);
}

void JoinTab::setFiles(const QStringList& files) {
    if (!fillFromSet(files)) m_fileList->setRows(inPieceOrder(files));
}

bool JoinTab::standsForPieces(const QString& path) {
    return StandsForSet(toFileSystemBytes(path));
}

void JoinTab::selectFiles() {
    // The title stays as the last input picker left it.
    m_openDialog.multiSelect = true;
    const QStringList chosen = m_modalUi.runFileDialog(this, FileDialogKind::Open, m_openDialog);
    if (chosen.isEmpty()) return;
    m_openDialog.fileName = chosen.first();
    if (!fillFromSet(chosen)) m_fileList->setRows(inPieceOrder(chosen));
}

bool JoinTab::fillFromSet(const QStringList& files) {
    const std::optional<SetChoice> choice = setChoice(files);
    if (!choice) return false;
    m_fileList->setRows(choice->pieces);
    if (m_outputEdit->text().isEmpty() && !choice->original.isEmpty()) {
        m_outputEdit->setText(choice->original);
    }
    return true;
}

void JoinTab::clearList() {
    m_fileList->clear();
}

void JoinTab::browseOutput() {
    const QStringList chosen = m_modalUi.runFileDialog(this, FileDialogKind::Save, m_saveDialog);
    if (chosen.isEmpty()) return;
    m_saveDialog.fileName = chosen.first();
    m_outputEdit->setText(chosen.first());
}

void JoinTab::moveSelectedUp() {
    for (int row = 1; row < m_fileList->count(); ++row) {
        if (m_fileList->item(row)->isSelected()) {
            m_fileList->insertItem(row - 1, m_fileList->takeItem(row));
            m_fileList->setCurrentRow(row - 1);
        }
    }
}

void JoinTab::moveSelectedDown() {
    for (int row = 0; row + 1 < m_fileList->count(); ++row) {
        if (!m_fileList->item(row)->isSelected()) continue;
        // The window's caption names the entry that moves up in exchange.
        window()->setWindowTitle(literalCaption(m_fileList->item(row + 1)->text()));
        m_fileList->insertItem(row, m_fileList->takeItem(row + 1));
        m_fileList->setCurrentRow(row + 1);
        return;
    }
}

void JoinTab::removeSelected() {
    const QList<QListWidgetItem*> selected = m_fileList->selectedItems();
    if (!selected.isEmpty()) delete m_fileList->takeItem(m_fileList->row(selected.first()));
    if (m_fileList->count() > 0) m_fileList->setCurrentRow(0);
}

void JoinTab::join() {
    JoinRequest request;
    for (const QString& row : m_fileList->rows()) request.files.push_back(toFileSystemBytes(row));
    request.outputPath = toFileSystemBytes(m_outputEdit->text());
    // A file is replaced only when the user says so, asked once every other
    // check has passed; No changes nothing.
    request.askBeforeReplacing = true;
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestJoin(request, progress, notifier);
    });
}

}  // namespace tavrin
