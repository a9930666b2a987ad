// The main window's frame: the three tabs, the progress bar, Exit and the
// About link. Each tab is a class of its own; the frame owns what they
// share: the open dialog's memory, the general error handler and the runner
// that carries out one file operation at a time.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include "window/general_error_handler.h"
#include "window/modal_ui.h"

namespace tavrin {

class BalloonControl;
class JoinTab;
class OperationRunner;
class SplitByLinesTab;
class SplitBySizeTab;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(ModalUi& modalUi, QWidget* parent = nullptr);
    ~MainWindow() override;

    // True while a file operation runs (until its notice or error is closed).
    bool isOperationRunning() const;
    // Files the program was started with ("Open with" in a file manager):
    // one is the input of Split Binary File, several fill the Join File
    // list. Paths that name no file are left out without a word.
    void openFiles(const QStringList& paths);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildFrame();
    void buildAboutBalloon();
    void setKeyboardOrder();
    void showAbout();
    void operationRunningChanged(bool running);

    ModalUi& m_modalUi;
    GeneralErrorHandler m_errors;
    FileDialogSettings m_openDialog;  // shared by the input pickers and Select Files

    QLabel* m_aboutLink = nullptr;
    QTabWidget* m_tabs = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_exitButton = nullptr;
    OperationRunner* m_runner = nullptr;
    SplitBySizeTab* m_splitBySizeTab = nullptr;
    SplitByLinesTab* m_splitByLinesTab = nullptr;
    JoinTab* m_joinTab = nullptr;
    BalloonControl* m_aboutBalloon = nullptr;
    QPointer<QWidget> m_focusBeforeRun;
    bool m_closePending = false;
};

}  // namespace tavrin
