// The balloon's enumerations. They live in a meta-object namespace so their
// values can be stored and read back by name.
#pragma once

#include <QObject>

namespace Balloon {
Q_NAMESPACE

// Which icon the balloon shows.
enum TBalloonType { blnInfo, blnError, blnWarning };
Q_ENUM_NS(TBalloonType)

// Where on the control's width the pointer aims.
enum TBalloonHoriz { blnLeft, blnMiddle, blnRight };
Q_ENUM_NS(TBalloonHoriz)

// Where on the control's height the pointer aims.
enum TBalloonVert { blnTop, blnCenter, blnBottom };
Q_ENUM_NS(TBalloonVert)

// Where the balloon lies relative to the point it aims at; the pointer sits
// on the opposite side (blnArrowTopLeft: above and left, pointer at the
// bottom edge near the right end).
enum TBalloonPosition {
    blnArrowTopLeft,
    blnArrowTopRight,
    blnArrowBottomLeft,
    blnArrowBottomRight
};
Q_ENUM_NS(TBalloonPosition)
}  // namespace Balloon

// The types and their values are used unqualified throughout the program.
using Balloon::TBalloonHoriz;
using Balloon::TBalloonPosition;
using Balloon::TBalloonType;
using Balloon::TBalloonVert;
using enum Balloon::TBalloonType;
using enum Balloon::TBalloonHoriz;
using enum Balloon::TBalloonVert;
using enum Balloon::TBalloonPosition;
