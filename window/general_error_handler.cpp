/*
 * Every exception out of a user action goes to the modal error box: run wraps one call, connect
 * wraps each click of a button in run, and show rethrows a stored exception to sort it by type.
 */
#include "window/general_error_handler.h"

#include <QAbstractButton>

#include "ops/files/file_errors.h"
#include "window/file_system_names.h"
#include "window/modal_ui.h"

namespace tavrin {

void GeneralErrorHandler::run(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        show(std::current_exception());
    }
}

void GeneralErrorHandler::connect(QAbstractButton* button, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, action = std::move(action)] { run(action); });
}

void GeneralErrorHandler::show(const std::exception_ptr& error) {
    try {
        // Rethrowing lets ordinary catch clauses sort the error, and OperationStopped is matched
        // before the std::exception clause.
        std::rethrow_exception(error);
    } catch (const OperationStopped&) {
        // Asked for by the user; nothing to report.
    } catch (const std::exception& e) {
        // The message is completed with a full stop and read as UTF-8 bytes.
        m_modalUi.showError(fromFileSystemBytes(WithFullStop(e.what())));
    } catch (...) {
        m_modalUi.showError(QStringLiteral("An unexpected error occurred."));
    }
}

}  // namespace tavrin
