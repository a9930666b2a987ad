// The one place every failure of a user action ends up: whatever leaves a
// handler is shown in the error box, and the window stays usable.
#pragma once

#include <exception>
#include <functional>

class QAbstractButton;

namespace tavrin {

class ModalUi;

class GeneralErrorHandler {
  public:
    explicit GeneralErrorHandler(ModalUi& modalUi) : m_modalUi(modalUi) {}

    // Runs the action; any exception leaving it goes to the error box. An
    // exception must never leave a Qt slot, so this catches everything.
    void run(const std::function<void()>& action);
    // Shows an exception caught elsewhere (on a worker thread, say).
    void show(const std::exception_ptr& error);
    // Runs the action under this handler whenever the button is clicked.
    void connect(QAbstractButton* button, std::function<void()> action);

  private:
    ModalUi& m_modalUi;
};

}  // namespace tavrin
