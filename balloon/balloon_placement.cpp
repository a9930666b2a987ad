#include "balloon/balloon_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace tavrin {

namespace {

// The shift that brings [start, start + length) inside [areaStart, areaEnd),
// or onto areaStart when it is too long for that.
int shiftInto(int start, int length, int areaStart, int areaEnd) {
    if (start + length > areaEnd) return std::max(areaStart, areaEnd - length) - start;
    if (start < areaStart) return areaStart - start;
    return 0;
}

long long squaredDistance(const QRect& rect, const QPoint& point) {
    const long long dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const long long dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

QRect movedInside(const QRect& placed, const QRect& area) {
    const int dx = shiftInto(placed.x(), placed.width(), area.x(), area.x() + area.width());
    const int dy = shiftInto(placed.y(), placed.height(), area.y(), area.y() + area.height());
    return placed.translated(dx, dy);
}

QRect availableAreaAt(const QPoint& point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) return screen->availableGeometry();
    // A point off every screen (a control scrolled or moved away) still gets
    // the balloon onto the screen closest to it.
    const QScreen* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const long long distance = squaredDistance(screen->geometry(), point);
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest != nullptr ? nearest->availableGeometry() : QRect();
}

}  // namespace tavrin
