#include "window/platform_start_guard.h"

#include <QMutex>
#include <QMutexLocker>

#include "launcher/no_display.h"

namespace tavrin {
namespace {

// A message handler is a plain function: it finds the guard here.
QMutex g_guardLock;
PlatformStartGuard* g_guard = nullptr;

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
    const QMutexLocker lock(&g_guardLock);
    g_guard = this;
    m_previous = qInstallMessageHandler(holdOrEnd);
}

PlatformStartGuard::~PlatformStartGuard() {
    release();
}

void PlatformStartGuard::holdOrEnd(QtMsgType type, const QMessageLogContext& context,
                                   const QString& text) {
    const QMutexLocker lock(&g_guardLock);
    if (g_guard == nullptr) return;  // a message on its way while the guard went
    if (type == QtFatalMsg) {
        // The application object is half made: nothing of it is torn down.
        g_guard->m_heldStandardError.endProgram(kNoDisplayLine, kNoDisplayStatus);
    }
    g_guard->m_heldMessages.push_back({type, QByteArray(context.category), text});
}

void PlatformStartGuard::release() {
    if (m_released) return;
    m_released = true;
    {
        const QMutexLocker lock(&g_guardLock);
        qInstallMessageHandler(m_previous);
        g_guard = nullptr;
    }
    m_heldStandardError.passOn();
    for (const HeldMessage& message : m_heldMessages) {
        const QMessageLogContext context(
            nullptr, 0, nullptr,
            message.category.isEmpty() ? nullptr : message.category.constData());
        m_previous(message.type, context, message.text);
    }
    m_heldMessages.clear();
}

}  // namespace tavrin
