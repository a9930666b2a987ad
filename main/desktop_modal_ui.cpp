/*
 * Shows the ModalUi dialogs with Qt's file dialogs and the program's MessageBox; each call runs a
 * modal event loop and returns only once the user has closed the dialog.
 */
#include "desktop_modal_ui.h"

#include <QFileDialog>

#include "message_box.h"

QStringList DesktopModalUi::RunFileDialog(QWidget* parent, FileDialogKind kind,
                                          const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    dialog.setSizeGripEnabled(true);
    if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // No question is asked about an existing file; the chosen name is simply returned to the
        // caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(settings.multiSelect ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
    }
    if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
    // Cancelling gives an empty list, which callers take as nothing chosen.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

std::optional<QString> DesktopModalUi::ChooseDirectory(QWidget* parent, const QString& prompt) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, prompt, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Qt returns an empty string when the dialog is cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

void DesktopModalUi::ShowNotice(const QString& text) {
    tavrin::MessageBox box(tavrin::MessageBox::Kind::Notice, text);
    box.exec();
}

void DesktopModalUi::ShowError(const QString& text) {
    tavrin::MessageBox box(tavrin::MessageBox::Kind::Error, text);
    box.exec();
}
