// The balloon's settings that are chosen from a list. They are in the meta-object
// namespace of tavrin so that a setting can be stored and read back by name.
// This is the one place that declares that namespace: a second Q_NAMESPACE for
// tavrin would define its meta-object twice.
#pragma once

#include <QObject>

namespace tavrin {
Q_NAMESPACE

// Which icon the balloon shows.
enum class BalloonType { Info, Error, Warning };
Q_ENUM_NS(BalloonType)

// Where on the control's width the pointer aims.
enum class BalloonHorizontal { Left, Middle, Right };
Q_ENUM_NS(BalloonHorizontal)

// Where on the control's height the pointer aims.
enum class BalloonVertical { Top, Center, Bottom };
Q_ENUM_NS(BalloonVertical)

// Where the balloon lies relative to the point it aims at; the pointer sits on
// the opposite side (ArrowTopLeft: above and left, pointer at the bottom edge
// near the right end).
enum class BalloonPosition { ArrowTopLeft, ArrowTopRight, ArrowBottomLeft, ArrowBottomRight };
Q_ENUM_NS(BalloonPosition)

}  // namespace tavrin
