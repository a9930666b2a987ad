#include "balloon_control.h"

#include "balloon_window.h"

TBalloonControl::TBalloonControl(QObject* owner) : QObject(owner) {}

TBalloonControl::~TBalloonControl() = default;

TBalloon* TBalloonControl::PopUp() {
    if (!m_control) return nullptr;
    auto* balloon = new TBalloon(qobject_cast<QWidget*>(parent()));
    balloon->AnchorToControl(m_control, m_horizontal, m_vertical, m_title, BalloonText(m_text),
                             m_balloonType, m_duration);
    return balloon;
}

QString TBalloonControl::BalloonText(const QStringList& lines) {
    QString joined;
    for (const QString& line : lines) joined += line + QStringLiteral("\r\n");
    qsizetype first = 0;
    qsizetype end = joined.size();
    while (first < end && joined.at(first).unicode() <= 32) ++first;
    while (end > first && joined.at(end - 1).unicode() <= 32) --end;
    return joined.mid(first, end - first);
}
