// Runs one file operation at a time on a worker thread, so that the window
// keeps turning while files are copied. Progress, the operation's notice
// and its error come back to the window's thread in the order they happen.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "ops/base/notice.h"
#include "ops/base/progress.h"

class QProgressBar;

namespace tavrin {

class GeneralErrorHandler;
class ModalUi;

class OperationRunner : public QObject {
    Q_OBJECT
  public:
    using Operation = std::function<void(ProgressSink&, Notifier&)>;

    OperationRunner(QProgressBar* progressBar, ModalUi& modalUi, GeneralErrorHandler& errors,
                    QObject* parent = nullptr);
    // Stops a running operation at its next chunk and waits for it.
    ~OperationRunner() override;

    bool isRunning() const { return m_running; }
    // Starts the operation unless one is running; false when it did not start.
    bool start(Operation operation);
    // Asks the running operation to stop at its next chunk; it then ends
    // without a notice, its files closed and what was written kept.
    void requestStop();

  signals:
    // True when an operation starts; false once it has ended and its notice
    // or error box has been closed.
    void runningChanged(bool running);

  private:
    class WorkerSide;

    // Runs f on the window's thread, after everything posted before it.
    template <class F>
    void post(F&& f);
    // On the window's thread, once the operation has returned.
    void finish(const std::exception_ptr& error);
    // On the worker: shows a notice on the window's thread and waits until
    // it is closed (or the runner goes away).
    void showNoticeAndWait(const std::string& text);
    // On the worker: asks on the window's thread and waits for the answer;
    // No should the runner go away.
    bool askAndWait(const std::string& question);
    // On the worker: runs f on the window's thread and waits until it has
    // returned (or the runner goes away).
    template <class F>
    void waitForWindow(F&& f);

    QProgressBar* m_progressBar;
    ModalUi& m_modalUi;
    GeneralErrorHandler& m_errors;
    std::thread m_worker;
    bool m_running = false;
    std::atomic<bool> m_stopRequested{false};

    std::mutex m_noticeMutex;
    std::condition_variable m_noticeClosed;
    bool m_noticeOpen = false;
    bool m_abandoned = false;
};

}  // namespace tavrin
