// What Qt says while the window program starts is held back only until the
// start has gone well: then it is passed on, in order and whole, to the
// handler that was there before, which takes over again.
#include "window/platform_start_guard.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tavrin::testing {
namespace {

QStringList g_received;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    g_received.append(QStringLiteral("%1 %2 %3")
                          .arg(type)
                          .arg(QString::fromUtf8(context.category ? context.category : ""))
                          .arg(text));
}

TEST(PlatformStartGuard, PassesOnWhatItHeldOnceReleased) {
    g_received.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordMessage);
    {
        PlatformStartGuard guard;
        qWarning("held warning");
        qCritical("held critical");
        EXPECT_TRUE(g_received.isEmpty());
        guard.release();
        EXPECT_EQ(g_received, QStringList({QStringLiteral("1 default held warning"),
                                           QStringLiteral("2 default held critical")}));
        qWarning("after the start");
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(g_received.size(), 3);
    EXPECT_EQ(g_received.value(2), QStringLiteral("1 default after the start"));
}

}  // namespace
}  // namespace tavrin::testing
