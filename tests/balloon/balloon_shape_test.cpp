// The balloon's outline with its pointer slid along the edge.
#include "balloon/balloon_shape.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

namespace {

using namespace tavrin;
using enum BalloonPosition;

TEST(BalloonShape, PointerSlidesAlongItsEdgeWithinTheBody) {
    struct Case {
        BalloonPosition position;
        int width;
        int tipX;
        std::array<QPoint, 3> pointer;
    };
    // 100 pixels high: a pointer at the bottom runs from 80 to 100, one on
    // top from 2 to 22.
    const Case cases[] = {
        {ArrowTopRight, 200, 100, {QPoint(100, 80), QPoint(100, 100), QPoint(120, 80)}},
        {ArrowTopRight, 200, 5, {QPoint(20, 80), QPoint(20, 100), QPoint(40, 80)}},
        {ArrowTopRight, 200, 190, {QPoint(160, 80), QPoint(160, 100), QPoint(180, 80)}},
        {ArrowTopLeft, 200, 100, {QPoint(80, 80), QPoint(100, 100), QPoint(100, 80)}},
        {ArrowTopLeft, 200, 5, {QPoint(20, 80), QPoint(40, 100), QPoint(40, 80)}},
        {ArrowTopLeft, 200, 199, {QPoint(160, 80), QPoint(180, 100), QPoint(180, 80)}},
        {ArrowBottomRight, 200, 100, {QPoint(100, 2), QPoint(100, 22), QPoint(120, 22)}},
        {ArrowBottomLeft, 200, 100, {QPoint(100, 2), QPoint(100, 22), QPoint(80, 22)}},
        // Too narrow to slide: the pointer stays where it starts.
        {ArrowTopLeft, 50, 0, {QPoint(10, 80), QPoint(30, 100), QPoint(30, 80)}},
        {ArrowBottomRight, 50, 40, {QPoint(20, 2), QPoint(20, 22), QPoint(40, 22)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << QMetaEnum::fromType<BalloonPosition>().valueToKey(int(c.position))
                     << " width " << c.width << " tip at " << c.tipX);
        const BalloonShape shape = BalloonShape::forPosition(c.position, c.width, 100, c.tipX);
        EXPECT_EQ(shape.pointer, c.pointer);
        EXPECT_EQ(shape.tip, pointerOnTop(c.position) ? c.pointer[0] : c.pointer[1]);
        // The body is the same wherever the pointer is.
        EXPECT_EQ(shape.body, BalloonShape::forPosition(c.position, c.width, 100).body);
    }
}

}  // namespace
