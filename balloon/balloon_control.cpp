/*
 * Holds a balloon's settings and turns each popUp into a new BalloonWindow aimed at the stored
 * control, with the text passed through balloonText. Each balloon is tracked through a QPointer,
 * so its entry goes null once the balloon deletes itself, and dismissAll reaches only the live
 * ones.
 */
#include "balloon/balloon_control.h"

#include "balloon/balloon_window.h"

namespace tavrin {

BalloonControl::BalloonControl(QWidget* owner) : QObject(owner) {}

BalloonControl::~BalloonControl() = default;

BalloonWindow* BalloonControl::popUp() {
    if (!m_control) return nullptr;
    // Drops balloons that are already gone, so the list does not grow with every popUp.
    m_balloons.removeAll(nullptr);
    auto* balloon = new BalloonWindow(qobject_cast<QWidget*>(parent()));
    m_balloons.append(balloon);
    balloon->anchorToControl(m_control, m_horizontal, m_vertical, m_title, balloonText(m_text),
                             m_balloonType, m_duration);
    return balloon;
}

void BalloonControl::dismissAll() {
    for (const QPointer<BalloonWindow>& balloon : std::as_const(m_balloons))
        if (balloon) balloon->dismiss();
    m_balloons.clear();
}

QString BalloonControl::balloonText(const QStringList& lines) {
    QString joined;
    for (const QString& line : lines) joined += line + QStringLiteral("\r\n");
    qsizetype first = 0;
    qsizetype end = joined.size();
    while (first < end && joined.at(first).unicode() <= 32) ++first;
    while (end > first && joined.at(end - 1).unicode() <= 32) --end;
    // For example, lines {"Hi", ""} join to "Hi\r\n\r\n" and trim to "Hi".
    return joined.mid(first, end - first);
}

}  // namespace tavrin
