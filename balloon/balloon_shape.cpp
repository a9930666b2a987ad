#include "balloon/balloon_shape.h"

#include <QList>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

// Room left under the body for a pointer at the bottom, and above it for a
// pointer on top.
constexpr int kBodyEndAbovePointer = 18;
constexpr int kBodyTopBelowPointer = 22;
constexpr int kCornerEllipse = 7;

// A rectangle with rounded corners made of ellipse quarters; a pixel belongs
// to it when its centre lies inside the outline.
QRegion roundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight) {
    const double rx = ellipseWidth / 2.0;
    const double ry = ellipseHeight / 2.0;
    QRegion region;
    for (int row = 0; row < rect.height(); ++row) {
        const double centre = row + 0.5;
        const double fromEdge = std::min(centre, rect.height() - centre);
        int inset = 0;
        if (fromEdge < ry) {
            const double dy = (ry - fromEdge) / ry;
            const double dx = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
            inset = std::max(0, static_cast<int>(std::ceil(rx - dx - 0.5)));
        }
        const int width = rect.width() - 2 * inset;
        if (width > 0) region += QRect(rect.left() + inset, rect.top() + row, width, 1);
    }
    return region;
}

}  // namespace

bool pointerOnTop(BalloonPosition position) {
    return position == BalloonPosition::ArrowBottomLeft ||
           position == BalloonPosition::ArrowBottomRight;
}

BalloonShape BalloonShape::forPosition(BalloonPosition position, int width, int height) {
    const bool rightOfThePoint =
        position == BalloonPosition::ArrowTopRight || position == BalloonPosition::ArrowBottomRight;
    return forPosition(position, width, height, rightOfThePoint ? 20 : width - 20);
}

BalloonShape BalloonShape::forPosition(BalloonPosition position, int width, int height, int tipX) {
    const int w = width;
    const int h = height;
    // The pointer is a right triangle, 20 × 20, whose upright side runs
    // through the tip and whose other corner lies 20 pixels to the right of
    // it (balloons right of the point) or to the left. On a balloon too
    // narrow to slide it, it stays where it starts.
    const int reachingRight = std::clamp(tipX, 20, std::max(20, w - 40));
    const int reachingLeft = std::clamp(tipX, std::min(40, w - 20), w - 20);
    BalloonShape shape;
    switch (position) {
        case BalloonPosition::ArrowTopLeft: {
            const int x = reachingLeft;
            shape.body = QRect(0, 0, w, h - kBodyEndAbovePointer);
            shape.pointer = {QPoint(x - 20, h - 20), QPoint(x, h), QPoint(x, h - 20)};
            shape.tip = shape.pointer[1];
            break;
        }
        case BalloonPosition::ArrowTopRight: {
            const int x = reachingRight;
            shape.body = QRect(0, 0, w, h - kBodyEndAbovePointer);
            shape.pointer = {QPoint(x, h - 20), QPoint(x, h), QPoint(x + 20, h - 20)};
            shape.tip = shape.pointer[1];
            break;
        }
        case BalloonPosition::ArrowBottomRight: {
            const int x = reachingRight;
            shape.body = QRect(0, kBodyTopBelowPointer, w, h - kBodyTopBelowPointer);
            shape.pointer = {QPoint(x, 2), QPoint(x, 22), QPoint(x + 20, 22)};
            shape.tip = shape.pointer[0];
            break;
        }
        case BalloonPosition::ArrowBottomLeft: {
            const int x = reachingLeft;
            shape.body = QRect(0, kBodyTopBelowPointer, w, h - kBodyTopBelowPointer);
            shape.pointer = {QPoint(x, 2), QPoint(x, 22), QPoint(x - 20, 22)};
            shape.tip = shape.pointer[0];
            break;
        }
    }
    const QPolygon triangle{QList<QPoint>(shape.pointer.begin(), shape.pointer.end())};
    shape.region = roundRectRegion(shape.body, kCornerEllipse, kCornerEllipse) |
                   QRegion(triangle, Qt::WindingFill);
    return shape;
}

}  // namespace tavrin
