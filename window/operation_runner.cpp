#include "window/operation_runner.h"

#include <QMetaObject>
#include <QProgressBar>
#include <memory>

#include "window/file_system_names.h"
#include "window/general_error_handler.h"
#include "window/modal_ui.h"

namespace tavrin {

// What the operation sees on the worker thread: the progress bar and the
// notice, both handed over to the window's thread.
class OperationRunner::WorkerSide : public ProgressSink, public Notifier {
  public:
    explicit WorkerSide(OperationRunner& runner) : m_runner(runner) {}

    void Show() override {
        QProgressBar* bar = m_runner.m_progressBar;
        m_runner.post([bar] { bar->setVisible(true); });
    }
    // The operations pass a position on only when it changes, at most 101
    // times a run, so each one can go to the window as it comes.
    void SetPosition(int position) override {
        QProgressBar* bar = m_runner.m_progressBar;
        m_runner.post([bar, position] { bar->setValue(position); });
    }
    void ResetAndHide() override {
        QProgressBar* bar = m_runner.m_progressBar;
        m_runner.post([bar] {
            bar->setValue(bar->minimum());
            bar->setVisible(false);
        });
    }
    bool StopRequested() override { return m_runner.m_stopRequested.load(); }
    void ShowMessage(const std::string& text) override { m_runner.showNoticeAndWait(text); }
    bool AskYesNo(const std::string& question) override { return m_runner.askAndWait(question); }

  private:
    OperationRunner& m_runner;
};

OperationRunner::OperationRunner(QProgressBar* progressBar, ModalUi& modalUi,
                                 GeneralErrorHandler& errors, QObject* parent)
    : QObject(parent), m_progressBar(progressBar), m_modalUi(modalUi), m_errors(errors) {}

OperationRunner::~OperationRunner() {
    if (!m_worker.joinable()) return;
    m_stopRequested = true;
    {
        const std::lock_guard lock(m_noticeMutex);
        m_abandoned = true;
    }
    m_noticeClosed.notify_all();
    m_worker.join();
}

bool OperationRunner::start(Operation operation) {
    if (m_running) return false;
    if (m_worker.joinable()) m_worker.join();  // the last one has returned already
    m_running = true;
    m_stopRequested = false;
    m_worker = std::thread([this, operation = std::move(operation)] {
        WorkerSide side(*this);
        std::exception_ptr error;
        try {
            operation(side, side);
        } catch (...) {
            error = std::current_exception();
        }
        post([this, error] { finish(error); });
    });
    // After the start, so that the work never waits for the window.
    emit runningChanged(true);
    return true;
}

void OperationRunner::requestStop() {
    if (m_running) m_stopRequested = true;
}

template <class F>
void OperationRunner::post(F&& f) {
    // Queued to this object: dropped, not run, should the runner be gone.
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void OperationRunner::finish(const std::exception_ptr& error) {
    m_worker.join();
    if (error) m_errors.show(error);
    m_running = false;
    emit runningChanged(false);
}

void OperationRunner::showNoticeAndWait(const std::string& text) {
    waitForWindow([this, text] { m_modalUi.showNotice(fromFileSystemBytes(text)); });
}

bool OperationRunner::askAndWait(const std::string& question) {
    // Shared: should the runner go away meanwhile, the answer is No.
    const auto answer = std::make_shared<bool>(false);
    waitForWindow([this, question, answer] {
        *answer = m_modalUi.askYesNo(nullptr, fromFileSystemBytes(question));
    });
    return *answer;
}

template <class F>
void OperationRunner::waitForWindow(F&& f) {
    {
        const std::lock_guard lock(m_noticeMutex);
        if (m_abandoned) return;
        m_noticeOpen = true;
    }
    post([this, f = std::forward<F>(f)] {
        f();
        {
            const std::lock_guard lock(m_noticeMutex);
            m_noticeOpen = false;
        }
        m_noticeClosed.notify_all();
    });
    std::unique_lock lock(m_noticeMutex);
    m_noticeClosed.wait(lock, [this] { return !m_noticeOpen || m_abandoned; });
}

}  // namespace tavrin
