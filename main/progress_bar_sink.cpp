#include "progress_bar_sink.h"

#include <QCoreApplication>

void ProgressBarSink::Show() {
    bar_->setVisible(true);
    KeepWindowPainted();
}

void ProgressBarSink::SetPosition(int position) {
    bar_->setValue(position);
    KeepWindowPainted();
}

void ProgressBarSink::ResetAndHide() {
    bar_->setValue(bar_->minimum());
    bar_->setVisible(false);
}

void ProgressBarSink::BytesDone(std::int64_t done, std::int64_t) {
    // Every 16 MiB is often enough to look alive and rare enough to cost nothing.
    if (done >= painted_ && done - painted_ < tavrin::ByteCounter::kMaxChunk) return;
    painted_ = done;
    KeepWindowPainted();
}

void ProgressBarSink::KeepWindowPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
