// The pickers the tabs share: an input file through the shared open dialog,
// and an output folder through the folder chooser.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tavrin {

class ModalUi;
struct FileDialogSettings;

// One file through the shared open dialog, titled as given; remembered as
// the dialog's last file. Nothing when cancelled.
std::optional<QString> pickInputFile(ModalUi& modalUi, QWidget* parent,
                                     FileDialogSettings& openDialog, const QString& title);

// A folder from the folder chooser, with a trailing delimiter. Nothing when
// cancelled.
std::optional<QString> pickOutputFolder(ModalUi& modalUi, QWidget* parent);

// The folder a path lies in, with a trailing delimiter: where a split's
// pieces go unless the user says otherwise.
QString folderOf(const QString& path);

}  // namespace tavrin
