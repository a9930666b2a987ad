// Qt's start on a display that is set but cannot be reached (gone since, or
// refusing us, as under sudo without its authorisation) ends in a fatal
// message and an abort with the advice to reinstall. While a guard lives,
// such a fatal message ends the program instead with the line and status
// `tavrin` gives when there is no display at all, and everything else said
// meanwhile (Qt's messages, and what the libraries below it write to
// standard error) is held back, so that this line is the only one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "ops/files/held_standard_error.h"

namespace tavrin {

class PlatformStartGuard {
  public:
    PlatformStartGuard();
    // Releases, unless done already.
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // The application object is made: what was held is passed on, and the
    // message handler that was there before takes over again.
    void release();

  private:
    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text);

    HeldStandardError m_heldStandardError;
    std::vector<HeldMessage> m_heldMessages;
    QtMessageHandler m_previous = nullptr;
    bool m_released = false;
};

}  // namespace tavrin
