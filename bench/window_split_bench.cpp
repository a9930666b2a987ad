// Times one split started from the window, as a person would start it: the
// fields of the Split Binary File tab (or of Split Text File) filled in,
// Split clicked, and the window's event loop turning until the operation
// has ended. The window's own dialogs are replaced by a stand-in that
// answers nothing and keeps the notices, so that nothing waits for a person.
//
//   tavrin_window_split_bench INPUT OUTDIR [SIZE [UNIT]]
//
// SIZE is the Split Size field's text (default 100), UNIT the unit box's
// item (B, KB, MB or GB; default MB); with UNIT "lines", SIZE is Lines Per
// File on the Split Text File tab instead. Prints one line to standard output:
//   seconds=<click to end> click=<s> done=<s> cpu=<s> progress_updates=<n> queued_calls=<n>
// where click is how long the click itself took (what the window does
// before the work starts), done is the time from the click to the "Done"
// notice, the rest of seconds what the window does after it, and cpu the
// processor time of all the program's threads from the click to the end.
// Exits 1 when the split showed an error or any notice but its "Done".
#include <sys/resource.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "window/main_window.h"
#include "window/modal_ui.h"

namespace {

// Cancels every picker and keeps the notices and errors for the end.
class RecordingModalUi : public tavrin::ModalUi {
  public:
    explicit RecordingModalUi(const QElapsedTimer& clock) : m_clock(clock) {}
    QStringList runFileDialog(QWidget*, tavrin::FileDialogKind,
                              const tavrin::FileDialogSettings&) override {
        return {};
    }
    std::optional<QString> chooseDirectory(QWidget*, const QString&) override {
        return std::nullopt;
    }
    void showNotice(const QString& text) override {
        noticeAt = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
        notices.push_back(text);
    }
    void showError(const QString& text) override { errors.push_back(text); }
    bool askYesNo(QWidget*, const QString&) override { return false; }

    QStringList notices;
    QStringList errors;
    qint64 noticeAt = 0;  // nanoseconds on the clock when the last notice showed

  private:
    const QElapsedTimer& m_clock;
};

// Counts the calls queued to objects of the window's thread (the worker
// hands progress and the notice over this way) while it is installed.
class QueuedCallCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++count;
        return QObject::eventFilter(watched, event);
    }
    long count = 0;
};

// User and system time of every thread of this program so far, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <class T>
T* childOf(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "no widget named %s\n", name);
        std::exit(2);
    }
    return found;
}

// Turns the event loop for a while, so that whatever showing the window set
// off (painting, publishing it on the accessibility bus) is over before the
// timing starts.
void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (timer.elapsed() < milliseconds) QThread::msleep(5);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() > 5) {
        std::fputs("usage: tavrin_window_split_bench INPUT OUTDIR [SIZE [B|KB|MB|GB|lines]]\n",
                   stderr);
        return 2;
    }
    const QString size = args.size() > 3 ? args[3] : QStringLiteral("100");
    const QString unit = args.size() > 4 ? args[4] : QStringLiteral("MB");

    QElapsedTimer timer;
    RecordingModalUi modalUi(timer);
    tavrin::MainWindow window(modalUi);
    const bool byLines = unit == QLatin1String("lines");
    auto* tab = childOf<QWidget>(&window, byLines ? "splitByLinesTab" : "splitBySizeTab");
    childOf<QTabWidget>(&window, "tabs")->setCurrentWidget(tab);
    childOf<QLineEdit>(tab, "inputEdit")->setText(args[1]);
    childOf<QLineEdit>(tab, "outputFolderEdit")->setText(args[2]);
    if (byLines) {
        childOf<QAbstractSpinBox>(tab, "linesPerFileEdit")->findChild<QLineEdit*>()->setText(size);
    } else {
        childOf<QLineEdit>(tab, "pieceSizeEdit")->setText(size);
        auto* unitCombo = childOf<QComboBox>(tab, "unitCombo");
        const int unitIndex = unitCombo->findText(unit);
        if (unitIndex < 0) {
            std::fprintf(stderr, "no unit %s\n", qPrintable(unit));
            return 2;
        }
        unitCombo->setCurrentIndex(unitIndex);
    }
    auto* splitButton = childOf<QPushButton>(tab, "splitButton");

    long progressUpdates = 0;
    QObject::connect(childOf<QProgressBar>(&window, "progressBar"), &QProgressBar::valueChanged,
                     [&progressUpdates] { ++progressUpdates; });

    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    settle(qEnvironmentVariableIntValue("BENCH_SETTLE_MS") > 0
               ? qEnvironmentVariableIntValue("BENCH_SETTLE_MS")
               : 500);

    QueuedCallCounter queuedCalls;
    application.installEventFilter(&queuedCalls);
    const double processorAtClick = processorSeconds();
    timer.start();
    splitButton->click();
    const qint64 clicked = timer.nsecsElapsed();
    // Sleeps until the next event, as the program's own loop does; the end
    // of the operation arrives as one.
    while (window.isOperationRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double processor = processorSeconds() - processorAtClick;
    application.removeEventFilter(&queuedCalls);

    std::printf(
        "seconds=%.4f click=%.4f done=%.4f cpu=%.4f progress_updates=%ld queued_calls=%ld\n",
        seconds, clicked / 1e9, modalUi.noticeAt / 1e9, processor, progressUpdates,
        queuedCalls.count);
    bool failed = false;
    for (const QString& error : modalUi.errors) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error));
        failed = true;
    }
    for (const QString& notice : modalUi.notices) {
        // The split by lines says it with a full stop.
        if (notice == QLatin1String("Done") || notice == QLatin1String("Done.")) continue;
        std::fprintf(stderr, "notice: %s\n", qPrintable(notice));
        failed = true;
    }
    if (modalUi.notices.isEmpty() && modalUi.errors.isEmpty()) {
        std::fputs("the split ended without a notice\n", stderr);
        failed = true;
    }
    return failed ? 1 : 0;
}
