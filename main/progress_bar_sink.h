// The window's progress bar as the file operations see it.
#pragma once

#include <QProgressBar>

#include "progress.h"

class ProgressBarSink : public tavrin::ProgressSink {
  public:
    explicit ProgressBarSink(QProgressBar* bar) : bar_(bar) {}
    void Show() override;
    void SetPosition(int position) override;
    void ResetAndHide() override;
    void BytesDone(std::int64_t done, std::int64_t total) override;

  private:
    // Lets the window repaint while the operation runs; user input waits
    // in the queue until the operation has returned.
    static void KeepWindowPainted();
    QProgressBar* bar_;
    std::int64_t painted_ = 0;
};
