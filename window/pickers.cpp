/*
 * Wraps the modal dialogs into the pickers the tabs call. Paths are turned into file-system bytes
 * for the path helpers, which append the trailing delimiter, and then turned back into text.
 */
#include "window/pickers.h"

#include "ops/files/path_rules.h"
#include "window/file_system_names.h"
#include "window/modal_ui.h"

namespace tavrin {

std::optional<QString> pickInputFile(ModalUi& modalUi, QWidget* parent,
                                     FileDialogSettings& openDialog, const QString& title) {
    // The settings are shared with the other pickers, so the mode and title are set on every call
    // rather than kept from the last caller.
    openDialog.multiSelect = false;
    openDialog.title = title;
    const QStringList chosen = modalUi.runFileDialog(parent, FileDialogKind::Open, openDialog);
    if (chosen.isEmpty()) return std::nullopt;
    // With multi-select off only the first entry counts, and it is kept in the shared settings for
    // the next caller.
    openDialog.fileName = chosen.first();
    return chosen.first();
}

std::optional<QString> pickOutputFolder(ModalUi& modalUi, QWidget* parent) {
    const std::optional<QString> folder = modalUi.chooseDirectory(
        parent, QStringLiteral("Select a directory to save splitted files."));
    if (!folder) return std::nullopt;
    // The delimiter is added on the byte form, then turned back into text.
    return fromFileSystemBytes(WithTrailingDelimiter(toFileSystemBytes(*folder)));
}

QString folderOf(const QString& path) {
    return fromFileSystemBytes(WithTrailingDelimiter(DirectoryPart(toFileSystemBytes(path))));
}

}  // namespace tavrin
