#include "window/main_window.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

#include "balloon/balloon_control.h"
#include "window/about_text.h"
#include "window/application_title.h"
#include "window/file_system_names.h"
#include "window/join_tab.h"
#include "window/program_icon.h"
#include "window/operation_runner.h"
#include "window/split_by_lines_tab.h"
#include "window/split_by_size_tab.h"
#include "window/tab_widgets.h"

namespace tavrin {
namespace {

// The design's client area: its 463 x 448 outer size less a Windows frame.
constexpr QSize kClientSize(455, 421);
constexpr int kDesignFontPixels = 11;

QFont designFont() {
    // Where the design font is missing, a sans font of close metrics.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDesignFontPixels);
    return font;
}

// Screen readers announce the window as a frame titled with its caption;
// a plain widget would be published as a filler.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tavrin::MainWindow") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(ModalUi& modalUi, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_modalUi(modalUi),
      m_errors(modalUi) {
    static const bool accessibleAsFrame = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    (void)accessibleAsFrame;
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(kApplicationTitle);
    setWindowIcon(ProgramIcon());
    setFont(designFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(kClientSize);

    buildFrame();
    buildAboutBalloon();
    setKeyboardOrder();
    // Exit lies over the lower part of the tabs, on every tab.
    m_exitButton->raise();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

MainWindow::~MainWindow() = default;

bool MainWindow::isOperationRunning() const {
    return m_runner->isRunning();
}

void MainWindow::openFiles(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // Absolute, as the pickers give them; a shell may pass relative ones.
        if (file.exists() && !file.isDir()) files << shownPath(file.absoluteFilePath());
    }
    // Where opened files go is decided here alone: one file is for a split,
    // unless it stands for the pieces of one (their checksum manifest or a
    // recovery file); several are for a join.
    if (files.size() == 1 && !JoinTab::standsForPieces(files.first())) {
        m_splitBySizeTab->openInput(files.first());
        m_tabs->setCurrentWidget(m_splitBySizeTab);
    } else if (!files.isEmpty()) {
        m_joinTab->setFiles(files);
        m_tabs->setCurrentWidget(m_joinTab);
    }
}

void MainWindow::buildFrame() {
    m_aboutLink = new QLabel(QStringLiteral("About"), this);
    m_aboutLink->setObjectName(QStringLiteral("aboutLink"));
    m_aboutLink->setGeometry(383, 382, 28, 13);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    m_aboutLink->setFont(linkFont);
    QPalette linkPalette = m_aboutLink->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    m_aboutLink->setPalette(linkPalette);
    m_aboutLink->setCursor(Qt::PointingHandCursor);
    // Never narrower than its caption, whatever font stands in for the design's.
    m_aboutLink->resize(std::max(28, m_aboutLink->sizeHint().width()), 13);
    m_aboutLink->installEventFilter(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setGeometry(31, 16, 393, 364);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(35, 400, 384, 16);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setVisible(false);

    m_exitButton = makePushButton(this, QStringLiteral("E&xit"), {133, 324, 189, 33},
                                  QStringLiteral("exitButton"));
    m_errors.connect(m_exitButton, [this] { close(); });

    m_runner = new OperationRunner(m_progressBar, m_modalUi, m_errors, this);
    connect(m_runner, &OperationRunner::runningChanged, this, &MainWindow::operationRunningChanged);

    // Made inside the tab widget, so that their captions are measured in the
    // window's font from the start.
    m_splitBySizeTab = new SplitBySizeTab(m_modalUi, m_openDialog, m_errors, *m_runner, m_tabs);
    m_splitByLinesTab = new SplitByLinesTab(m_modalUi, m_openDialog, m_errors, *m_runner, m_tabs);
    m_joinTab = new JoinTab(m_modalUi, m_openDialog, m_errors, *m_runner, m_tabs);
    m_tabs->addTab(m_splitBySizeTab, QStringLiteral("Split Binary File"));
    m_tabs->addTab(m_splitByLinesTab, QStringLiteral("Split Text File"));
    m_tabs->addTab(m_joinTab, QStringLiteral("Join File"));
    m_tabs->setCurrentIndex(0);
}

void MainWindow::buildAboutBalloon() {
    m_aboutBalloon = new BalloonControl(this);
    m_aboutBalloon->setObjectName(QStringLiteral("aboutBalloon"));
    m_aboutBalloon->setTitle(about::kTitle);
    m_aboutBalloon->setText(about::kLines);
    m_aboutBalloon->setDuration(0);
    m_aboutBalloon->setHorizontal(BalloonHorizontal::Right);
    m_aboutBalloon->setVertical(BalloonVertical::Top);
    m_aboutBalloon->setPosition(BalloonPosition::ArrowTopLeft);
    m_aboutBalloon->setControl(m_progressBar);
    m_aboutBalloon->setPixelCoordinateX(0);
    m_aboutBalloon->setPixelCoordinateY(0);
    m_aboutBalloon->setBalloonType(BalloonType::Info);

    // The link takes no focus; the keyboard opens About with F1, and closes
    // the balloons (which never take focus either) with Escape.
    auto* aboutKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(aboutKey, &QShortcut::activated, this,
            [this] { m_errors.run([this] { showAbout(); }); });
    auto* dismissKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(dismissKey, &QShortcut::activated, m_aboutBalloon, &BalloonControl::dismissAll);
}

void MainWindow::setKeyboardOrder() {
    // The window: tabs, progress bar, Exit; each tab's fields in between.
    QList<QWidget*> order = {m_tabs};
    order += m_splitBySizeTab->keyboardOrder();
    order += m_splitByLinesTab->keyboardOrder();
    order += m_joinTab->keyboardOrder();
    order += {m_progressBar, m_exitButton};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void MainWindow::showAbout() {
    m_aboutBalloon->popUp();
}

void MainWindow::operationRunningChanged(bool running) {
    // Nothing may start or change an operation while one runs: not the
    // mouse, not the keyboard, not the accessibility bus.
    if (running) m_focusBeforeRun = QApplication::focusWidget();
    for (QWidget* tab :
         {static_cast<QWidget*>(m_splitBySizeTab), static_cast<QWidget*>(m_splitByLinesTab),
          static_cast<QWidget*>(m_joinTab)}) {
        tab->setEnabled(!running);
    }
    if (running) return;
    // Disabling took the focus away; give it back where the user left it.
    if (m_focusBeforeRun) m_focusBeforeRun->setFocus();
    // A close asked for during the run happens once it has ended.
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) m_joinTab->windowActivated();
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_aboutLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_errors.run([this] { showAbout(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_runner->isRunning()) {
        // Stop at the next chunk; the window closes when the run has ended.
        m_closePending = true;
        m_runner->requestStop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace tavrin
