// Every modal part of the window: file and folder pickers, the notice and
// the error box. The program shows real dialogs; tests answer from a script,
// so that nothing ever waits for a person.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tavrin {

// What a file dialog remembers between uses. The input pickers and Select
// Files share one of these, so a title set by one shows in the next.
struct FileDialogSettings {
    QString title;             // empty: the system's default title
    bool multiSelect = false;  // open dialogs only
    QString fileName;          // the last file chosen, offered again next time
};

enum class FileDialogKind { Open, Save };

class ModalUi {
  public:
    virtual ~ModalUi() = default;
    // The chosen files in the dialog's order; empty when cancelled. A save
    // dialog never asks before replacing a file.
    virtual QStringList runFileDialog(QWidget* parent, FileDialogKind kind,
                                      const FileDialogSettings& settings) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<QString> chooseDirectory(QWidget* parent, const QString& prompt) = 0;
    // A box with the text and OK, without an icon.
    virtual void showNotice(const QString& text) = 0;
    // A box with the error icon, the text and OK.
    virtual void showError(const QString& text) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
};

}  // namespace tavrin
