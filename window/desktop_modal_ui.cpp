/*
 * Each ModalUi call is carried out with a real modal Qt dialog: file and folder pickers built on
 * QFileDialog, and the three MessageBox kinds for notices, errors and yes/no questions. Both
 * pickers pass their paths through shownPath, so callers get system separators, and they return an
 * empty list or nullopt when the user cancels.
 */
#include "window/desktop_modal_ui.h"

#include <QFileDialog>

#include "window/file_system_names.h"
#include "window/message_box.h"

namespace tavrin {

QStringList DesktopModalUi::runFileDialog(QWidget* parent, FileDialogKind kind,
                                          const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    dialog.setSizeGripEnabled(true);
    if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own overwrite question is switched off for Save, so replacing an existing file is
        // left to the caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect chooses ExistingFiles; otherwise exactly one existing file can be picked.
        dialog.setFileMode(settings.multiSelect ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
    }
    if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
    // Cancelling or closing the dialog gives an empty list, which callers read as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    QStringList chosen;
    for (const QString& file : dialog.selectedFiles()) chosen << shownPath(file);
    return chosen;
}

std::optional<QString> DesktopModalUi::chooseDirectory(QWidget* parent, const QString& prompt) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, prompt, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // getExistingDirectory returns an empty string on cancel, and that becomes nullopt.
    if (folder.isEmpty()) return std::nullopt;
    return shownPath(folder);
}

void DesktopModalUi::showNotice(const QString& text) {
    // Unlike askYesNo, the notice and error boxes are built without a parent widget.
    MessageBox box(MessageBox::Kind::Notice, text);
    box.exec();
}

void DesktopModalUi::showError(const QString& text) {
    MessageBox box(MessageBox::Kind::Error, text);
    box.exec();
}

bool DesktopModalUi::askYesNo(QWidget* parent, const QString& text) {
    MessageBox box(MessageBox::Kind::Question, text, parent);
    // Only an Accepted result gives true; any other ending counts as false.
    return box.exec() == QDialog::Accepted;
}

}  // namespace tavrin
