#include "window/join_tab.h"

#include <exception>
#include <optional>
#include <set>
#include <string>

#include "ops/checksums/manifest.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/join/join_files.h"
#include "ops/sets/piece_recovery.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/recovery/recovery_names.h"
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

// A manifest chosen or dropped alone, or with pieces it lists (a recovery
// file of the split standing for its manifest): its pieces that lie beside
// it, in number order, and the original's path beside them. A recovery
// file with no manifest stays in the list alone, standing for the pieces it
// describes.
struct ManifestChoice {
    QStringList pieces;
    QString original;
};

// The original's path beside the pieces, when the manifest gives a name
// that is no place; else empty, for the user to name the output.
QString originalBeside(const Manifest& manifest) {
    const std::optional<std::string> name = OriginalName(manifest);
    return name ? fromFileSystemBytes(PathBeside(manifest, *name)) : QString();
}

std::optional<ManifestChoice> manifestChoice(const QStringList& files) {
    std::optional<Manifest> manifest;
    std::optional<std::string> recoveryFile;  // one with no manifest beside it
    std::set<std::string> names;
    for (const QString& file : files) {
        const std::string path = toFileSystemBytes(file);
        std::optional<Manifest> read;
        try {
            if (IsManifestName(path)) {
                read = ReadManifest(path);
            } else if (IsRecoveryFileName(path)) {
                read = ManifestOfRecoveryFile(path);
                if (!read) recoveryFile = path;
            } else {
                names.insert(FileNamePart(path));
            }
        } catch (const std::exception&) {
            // Unreadable: it stays in the list, and the join says what is wrong.
            return std::nullopt;
        }
        if (!read) continue;
        if (manifest && IdentityOf(manifest->path) != IdentityOf(read->path)) {
            return std::nullopt;  // two manifests: just files
        }
        manifest = std::move(read);
    }
    if (!manifest) {
        if (!recoveryFile || files.size() != 1) return std::nullopt;
        ManifestChoice choice;
        choice.pieces << files.first();
        // The name its stem was made from, when the stem is a split's.
        Manifest named;
        named.path = *recoveryFile;
        named.stem = RecoveryStemOf(FileNamePart(*recoveryFile));
        if (ParsePieceName("1-" + named.stem)) choice.original = originalBeside(named);
        return choice;
    }
    if (recoveryFile) return std::nullopt;  // recovery data of another split
    for (const ManifestLine& piece : manifest->pieces) names.erase(piece.name);
    if (!names.empty()) return std::nullopt;  // other files too: the list is the user's
    ManifestChoice choice;
    for (const std::string& piece : PiecesBeside(*manifest)) {
        choice.pieces << fromFileSystemBytes(piece);
    }
    // Only a name that is no place; else the user names the output.
    choice.original = originalBeside(*manifest);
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
        if (!fillFromManifest(files)) m_fileList->setRows(inPieceOrder(m_fileList->rows() + files));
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
    if (!fillFromManifest(files)) m_fileList->setRows(inPieceOrder(files));
}

bool JoinTab::standsForPieces(const QString& path) {
    return manifestChoice({path}).has_value();
}

void JoinTab::selectFiles() {
    // The title stays as the last input picker left it.
    m_openDialog.multiSelect = true;
    const QStringList chosen = m_modalUi.runFileDialog(this, FileDialogKind::Open, m_openDialog);
    if (chosen.isEmpty()) return;
    m_openDialog.fileName = chosen.first();
    if (!fillFromManifest(chosen)) m_fileList->setRows(inPieceOrder(chosen));
}

bool JoinTab::fillFromManifest(const QStringList& files) {
    const std::optional<ManifestChoice> choice = manifestChoice(files);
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
    const QString output = m_outputEdit->text();
    request.outputPath = toFileSystemBytes(output);
    // A file is replaced only when the user says so; No changes nothing.
    if (!output.isEmpty() && EntryExists(request.outputPath) &&
        !DirectoryExists(request.outputPath)) {
        if (!m_modalUi.askYesNo(
                this, output + QStringLiteral(" already exists. Do you want to replace it?"))) {
            return;
        }
        request.existing = ExistingFile::Replace;
    }
    m_runner.start([request](ProgressSink& progress, Notifier& notifier) {
        RequestJoin(request, progress, notifier);
    });
}

}  // namespace tavrin
