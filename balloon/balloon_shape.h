// The outline of a balloon: a rounded body and a triangular pointer whose tip
// touches the point the balloon aims at.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <array>

#include "balloon/balloon_enums.h"

namespace tavrin {

struct BalloonShape {
    // The outline of a width × height balloon lying at position, in the
    // balloon's own coordinates, with the pointer 20 pixels from the body's
    // end on the side the point lies.
    static BalloonShape forPosition(BalloonPosition position, int width, int height);
    // The same with the pointer slid along its edge so that its tip is as
    // near to x = tipX as the body allows: the pointer stays 20 pixels clear
    // of both ends of the body.
    static BalloonShape forPosition(BalloonPosition position, int width, int height, int tipX);

    // The rounded body; its right and bottom edges are exclusive, so
    // body.x() + body.width() and body.y() + body.height() are the window
    // coordinates where the body ends. Corners are 7 × 7 ellipses.
    QRect body;
    // The pointer triangle's corners, in the order they are built.
    std::array<QPoint, 3> pointer;
    // The pointer's tip (one of the corners); placement puts it on the
    // aimed-at screen point.
    QPoint tip;
    // Body and pointer together: the window's shape.
    QRegion region;
};

// Whether the pointer sits on the balloon's top edge (the balloon lies below
// the point).
bool pointerOnTop(BalloonPosition position);

}  // namespace tavrin
