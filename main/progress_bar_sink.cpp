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

void ProgressBarSink::KeepAlive() {
    KeepWindowPainted();
}

void ProgressBarSink::KeepWindowPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
