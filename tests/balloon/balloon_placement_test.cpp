// Keeping a balloon inside the screen's available area.
#include "balloon/balloon_placement.h"

#include <gtest/gtest.h>

#include <QRect>

namespace {

using tavrin::movedInside;

TEST(BalloonPlacement, MovesInsideTheAreaByAsLittleAsPossible) {
    // An area that does not start at the origin, like a screen right of
    // another one with a panel on top.
    const QRect area(1000, 30, 800, 570);
    struct Case {
        const char* edge;
        QRect placed;
        QRect moved;
    };
    const Case cases[] = {
        {"inside", QRect(1100, 100, 200, 80), QRect(1100, 100, 200, 80)},
        {"touching every edge", QRect(1000, 30, 800, 570), QRect(1000, 30, 800, 570)},
        {"left", QRect(990, 100, 200, 80), QRect(1000, 100, 200, 80)},
        {"right", QRect(1700, 100, 200, 80), QRect(1600, 100, 200, 80)},
        {"top", QRect(1100, -50, 200, 80), QRect(1100, 30, 200, 80)},
        {"bottom", QRect(1100, 560, 200, 80), QRect(1100, 520, 200, 80)},
        {"top right corner", QRect(1750, 0, 200, 80), QRect(1600, 30, 200, 80)},
        {"wholly off to the left", QRect(0, 100, 200, 80), QRect(1000, 100, 200, 80)},
        {"wider than the area", QRect(1500, 100, 900, 80), QRect(1000, 100, 900, 80)},
        {"taller than the area", QRect(1100, 200, 200, 600), QRect(1100, 30, 200, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        EXPECT_EQ(movedInside(c.placed, area), c.moved);
    }
}

}  // namespace
