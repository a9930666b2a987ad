// Keeping a balloon on the screen it points into.
#pragma once

#include <QPoint>
#include <QRect>

namespace tavrin {

// placed, moved by as little as possible so that it lies inside area. What is
// larger than the area keeps its left or top edge on the area's.
QRect movedInside(const QRect& placed, const QRect& area);

// The available area (without panels and docks) of the screen that holds
// point, or of the screen nearest to it; empty when there is no screen.
QRect availableAreaAt(const QPoint& point);

}  // namespace tavrin
