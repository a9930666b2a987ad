// The modal parts as the user sees them.
#pragma once

#include "modal_ui.h"

// The ModalUi the window uses on screen: each method opens a modal dialog and returns once the
// user has closed it.
class DesktopModalUi : public ModalUi {
  public:
    QStringList RunFileDialog(QWidget* parent, FileDialogKind kind,
                              const FileDialogSettings& settings) override;
    std::optional<QString> ChooseDirectory(QWidget* parent, const QString& prompt) override;
    void ShowNotice(const QString& text) override;
    void ShowError(const QString& text) override;
};
