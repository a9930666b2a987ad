// The modal parts as the user sees them.
#pragma once

#include "window/modal_ui.h"

namespace tavrin {

// The ModalUi used outside tests: each override blocks in a modal dialog, through exec or a static
// QFileDialog call, until the user closes it.
class DesktopModalUi : public ModalUi {
  public:
    QStringList runFileDialog(QWidget* parent, FileDialogKind kind,
                              const FileDialogSettings& settings) override;
    std::optional<QString> chooseDirectory(QWidget* parent, const QString& prompt) override;
    void showNotice(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
};

}  // namespace tavrin
