// The balloon window: where it points, how it is laid out and shaped, its
// icon and captions, and the ways it goes away.
#include "balloon/balloon_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "balloon/balloon_placement.h"

namespace {

using namespace tavrin;
using enum BalloonType;
using enum BalloonHorizontal;
using enum BalloonVertical;
using enum BalloonPosition;

// The name of an enumeration value, for messages.
template <typename Enum>
const char* keyOf(Enum value) {
    // QMetaEnum::fromType compiles only for enumerations registered with Qt's meta-object system,
    // which every enumeration used here is.
    return QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value));
}

// The offscreen platform can neither raise nor shape windows and says so
// every time; the balloon does both all the time.
QtMessageHandler previousHandler = nullptr;

// Messages that start with the offscreen plugin's refusal text are swallowed; every other message
// is passed to the handler that was installed before.
void dropOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

// Initialising this namespace-scope constant installs the filter once, before any test runs, for
// the whole test program.
const bool offscreenQuieted = [] {
    previousHandler = qInstallMessageHandler(dropOffscreenLimits);
    return true;
}();

// A shown window holding a hidden control, like the main window holding its
// progress bar. Balloons made with the window as owner go with it.
class BalloonTest : public ::testing::Test {
  protected:
    // The host sits at (100, 120) and the control at (50, 40) inside it, giving the screen
    // position (150, 160) used by the anchor cases.
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 120, 400, 300);
        control = new QWidget(host.get());
        control->setGeometry(50, 40, 33, 19);
        control->hide();
        host->show();
    }

    // Each balloon is made with the host as owner, so one a test does not delete still goes when
    // the fixture drops the host. The default duration of 0 leaves the close timer stopped.
    BalloonWindow* presentAt(QPoint point, BalloonPosition position, const QString& title = "Title",
                             const QString& text = "Some text", BalloonType type = Info,
                             int duration = 0) {
        auto* balloon = new BalloonWindow(host.get());
        balloon->present(point.x(), point.y(), title, text, type, duration, position);
        return balloon;
    }

    std::unique_ptr<QWidget> host;
    QWidget* control = nullptr;
};

// Press and release are sent straight to the widget at its centre with sendEvent, so they are
// handled synchronously without the window system. The release has no buttons still held.
void sendClick(QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Control at (150, 160), 33 × 19 on the screen: right edge 183, bottom 179.
// Half of 33 is 16.5 and rounds down to 16, half of 19 is 9.5 and rounds up
// to 10; a 35 × 17 control rounds the other way (17.5 → 18, 8.5 → 8).
struct AnchorCase {
    // Both halves round half to even: 16.5 to 16, 17.5 to 18, 9.5 to 10, 8.5 to 8.
    QSize controlSize;
    BalloonHorizontal horizontal;
    BalloonVertical vertical;
    BalloonPosition position;
    QPoint point;
};

// Horizontal picks the point's x (left edge, middle or right edge) and vertical its y. The pair
// also chooses the pointer side, as the table lists. For example, Left with Center gives
// ArrowBottomLeft.
TEST_F(BalloonTest, AnchorToControlAimsAtThePointAndPicksTheSide) {
    const AnchorCase cases[] = {
        {{33, 19}, Left, Top, ArrowTopLeft, {150, 160}},
        {{33, 19}, Left, Center, ArrowBottomLeft, {150, 170}},
        {{33, 19}, Left, Bottom, ArrowBottomLeft, {150, 179}},
        {{33, 19}, Middle, Top, ArrowTopLeft, {166, 160}},
        {{33, 19}, Middle, Center, ArrowBottomRight, {166, 170}},
        {{33, 19}, Middle, Bottom, ArrowBottomRight, {166, 179}},
        {{33, 19}, Right, Top, ArrowTopRight, {183, 160}},
        {{33, 19}, Right, Center, ArrowTopRight, {183, 170}},
        {{33, 19}, Right, Bottom, ArrowBottomRight, {183, 179}},
        {{35, 17}, Middle, Center, ArrowBottomRight, {168, 168}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "horizontal " << keyOf(c.horizontal) << ", vertical " << keyOf(c.vertical)
                     << ", control " << c.controlSize.width() << "x" << c.controlSize.height());
        control->resize(c.controlSize);
        auto* balloon = new BalloonWindow(host.get());
        balloon->anchorToControl(control, c.horizontal, c.vertical, "Title", "Text", Info, 0);
        EXPECT_EQ(balloon->position(), c.position);
        EXPECT_EQ(balloon->geometry().topLeft() + balloon->shape().tip, c.point);
        EXPECT_TRUE(balloon->isVisible());
        // Deleted at once so that each case starts with no other balloon showing.
        delete balloon;
    }
}

// Plain function pointers, so the captureless lambdas in the table convert to them; each one works
// its points out from the balloon's size once it is known.
struct ShapeCase {
    BalloonPosition position;
    // True for the two ArrowBottom positions, whose balloon hangs below the point with the pointer
    // along its top. False for the ArrowTop ones, whose pointer hangs from the bottom.
    bool pointerOnTop;
    // The pointer's corners and its tip, from the balloon's size.
    std::array<QPoint, 3> (*pointer)(int w, int h);
    QPoint (*tip)(int w, int h);
    // The pixel of the shape that touches the tip.
    QPoint (*tipPixel)(int w, int h);
};

TEST_F(BalloonTest, PresentPlacesLaysOutAndShapesForEachPosition) {
    const ShapeCase cases[] = {
        {ArrowTopLeft, false,
         [](int w, int h) {
             return std::array<QPoint, 3>{QPoint(w - 40, h - 20), QPoint(w - 20, h),
                                          QPoint(w - 20, h - 20)};
         },
         [](int w, int h) { return QPoint(w - 20, h); },
         [](int w, int h) { return QPoint(w - 21, h - 1); }},
        {ArrowTopRight, false,
         [](int, int h) {
             return std::array<QPoint, 3>{QPoint(20, h - 20), QPoint(20, h), QPoint(40, h - 20)};
         },
         [](int, int h) { return QPoint(20, h); }, [](int, int h) { return QPoint(20, h - 1); }},
        {ArrowBottomRight, true,
         [](int, int) {
             return std::array<QPoint, 3>{QPoint(20, 2), QPoint(20, 22), QPoint(40, 22)};
         },
         [](int, int) { return QPoint(20, 2); }, [](int, int) { return QPoint(20, 3); }},
        {ArrowBottomLeft, true,
         [](int w, int) {
             return std::array<QPoint, 3>{QPoint(w - 20, 2), QPoint(w - 20, 22),
                                          QPoint(w - 40, 22)};
         },
         [](int w, int) { return QPoint(w - 20, 2); },
         [](int w, int) { return QPoint(w - 21, 3); }},
    };
    const QPoint point(600, 400);
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << keyOf(c.position));
        auto* balloon = presentAt(point, c.position);
        const int w = balloon->width();
        const int h = balloon->height();
        const BalloonShape& shape = balloon->shape();
        const QLabel* title = balloon->titleLabel();
        const QLabel* text = balloon->textLabel();

        // Layout: title and icon make room for a pointer on top.
        const int shift = c.pointerOnTop ? 20 : 0;
        // The icon sits at (10, 10) and the title at (34, 12), both pushed down 20 pixels when the
        // pointer takes the top. The text starts 8 pixels under the title.
        EXPECT_EQ(title->pos(), QPoint(34, 12 + shift));
        EXPECT_EQ(balloon->iconLabel()->pos(), QPoint(10, 10 + shift));
        EXPECT_EQ(text->pos(), QPoint(10, title->y() + title->height() + 8));
        // Below the text are 10 pixels of margin, or 30 when the pointer hangs from the bottom and
        // needs the extra 20.
        EXPECT_EQ(h, text->y() + text->height() + (c.pointerOnTop ? 10 : 30));

        // Shape: the body leaves room for the pointer; the tip is on the point.
        const QRect body = c.pointerOnTop ? QRect(0, 22, w, h - 22) : QRect(0, 0, w, h - 18);
        EXPECT_EQ(shape.body, body);
        EXPECT_EQ(shape.pointer, c.pointer(w, h));
        EXPECT_EQ(shape.tip, c.tip(w, h));
        EXPECT_EQ(balloon->geometry().topLeft() + shape.tip, point);
        // A bottom tip lies on the line y = h, just outside the widget's h rows, so the pixel that
        // touches it is one up (and, for ArrowTopLeft, one left).
        EXPECT_TRUE(shape.region.contains(c.tipPixel(w, h)));
        EXPECT_EQ(balloon->mask(), shape.region);

        // Rounded corners, and nothing of the body beside the pointer.
        EXPECT_FALSE(shape.region.contains(shape.body.topLeft()));
        EXPECT_TRUE(shape.region.contains(shape.body.topLeft() + QPoint(2, 2)));
        const int besidePointer = c.pointerOnTop ? 10 : h - 10;
        // At the pointer's height, the columns 5 pixels in from either side belong to neither the
        // body nor the pointer, which runs 20 to 40 pixels from its edge.
        EXPECT_FALSE(shape.region.contains(QPoint(5, besidePointer)));
        EXPECT_FALSE(shape.region.contains(QPoint(w - 5, besidePointer)));
        delete balloon;
    }
}

TEST_F(BalloonTest, WidthFollowsTheWiderOfTitleAndText) {
    struct WidthCase {
        const char* title;
        const char* text;
        bool titleSetsWidth;
    };
    const WidthCase cases[] = {
        {"A title much wider than any line of the text", "short\r\nlines", true},
        {"Title", "A line of text much wider than the title\r\nand a short one", false},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.title);
        auto* balloon = presentAt({600, 400}, ArrowTopLeft, c.title, c.text);
        const QLabel* title = balloon->titleLabel();
        const QLabel* text = balloon->textLabel();
        // The title starts at x 34 and the text at x 10, so these are the right edges of the two
        // labels.
        const int titleRight = 34 + title->width();
        const int textRight = 10 + text->width();
        // A precondition on the strings and the font in use: the case's label must really be the
        // wider one, or the width check says nothing.
        ASSERT_EQ(titleRight > textRight, c.titleSetsWidth);
        // The balloon is 10 pixels wider than whichever label reaches further right.
        EXPECT_EQ(balloon->width(), (c.titleSetsWidth ? titleRight : textRight) + 10);
        delete balloon;
    }
}

TEST_F(BalloonTest, LabelsFitTheirCaptionsAndLinesOfText) {
    auto* one = presentAt({600, 400}, ArrowTopLeft, "Title", "one line");
    auto* three = presentAt({600, 400}, ArrowTopLeft, "Title", "one line\r\ntwo\r\nthree");
    // The label shows CRLF line breaks as plain newlines.
    EXPECT_EQ(three->textLabel()->text(), "one line\ntwo\nthree");
    // More than twice one line's height for three lines allows for line spacing. The width stays
    // the same because the widest line, "one line", is the same in both.
    EXPECT_GT(three->textLabel()->height(), 2 * one->textLabel()->height());
    EXPECT_EQ(three->textLabel()->width(), one->textLabel()->width());
    // An empty title still takes a line, so the text does not move up.
    auto* untitled = presentAt({600, 400}, ArrowTopLeft, "", "one line");
    EXPECT_EQ(untitled->textLabel()->y(), one->textLabel()->y());
    EXPECT_TRUE(one->titleLabel()->font().bold());
    EXPECT_FALSE(one->textLabel()->font().bold());
}

// "&&" shows as one ampersand, and a lone "&" is dropped with the character after it kept. "a&&&b"
// thus becomes "a&b" and a trailing "&" disappears. Markup is shown as written because the labels
// are plain text.
TEST_F(BalloonTest, AmpersandsAreAcceleratorMarkers) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tavrin File Splitter && Joiner. v1.0 ", "Tavrin File Splitter & Joiner. v1.0 "},
        {"&Open", "Open"},
        {"a&&&b", "a&b"},
        {"100% <b>plain</b>", "100% <b>plain</b>"},
        {"end&", "end"},
    };
    for (const auto& [caption, shown] : cases) {
        SCOPED_TRACE(caption);
        auto* balloon = presentAt({600, 400}, ArrowTopLeft, caption, caption);
        EXPECT_EQ(balloon->titleLabel()->text(), shown);
        EXPECT_EQ(balloon->textLabel()->text(), shown);
        EXPECT_EQ(balloon->titleLabel()->textFormat(), Qt::PlainText);
        delete balloon;
    }
}

// A type with no icon of its own, such as 7, gets the info icon.
TEST_F(BalloonTest, IconFollowsTheTypeWithItsBackgroundTransparent) {
    const std::pair<BalloonType, const char*> cases[] = {
        {Info, ":/tavrin/info.bmp"},
        {Error, ":/tavrin/error.bmp"},
        {Warning, ":/tavrin/warning.bmp"},
        {static_cast<BalloonType>(7), ":/tavrin/info.bmp"},
    };
    for (const auto& [type, resource] : cases) {
        SCOPED_TRACE(resource);
        const QImage expected(resource);
        // The checks below assume 16 × 16 icons with their background colour in the bottom-left
        // pixel.
        ASSERT_EQ(expected.size(), QSize(16, 16));
        const QRgb background = expected.pixel(0, 15);
        auto* balloon = presentAt({600, 400}, ArrowTopLeft, "Title", "Text", type);
        const QImage shown =
            balloon->iconLabel()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), expected.size());
        int transparent = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb want = expected.pixel(x, y);
                const QRgb got = shown.pixel(x, y);
                // Every pixel in the background colour must become fully transparent. Every other
                // pixel must stay opaque with its colour unchanged.
                if (want == background) {
                    EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
                    ++transparent;
                } else {
                    EXPECT_EQ(qAlpha(got), 255) << x << "," << y;
                    EXPECT_EQ(qRgb(qRed(got), qGreen(got), qBlue(got)), want) << x << "," << y;
                }
            }
        }
        // Makes sure the background really was found, so the transparency checks were not skipped
        // over every pixel.
        EXPECT_GT(transparent, 0);
        delete balloon;
    }
}

TEST_F(BalloonTest, FrameIsABlackLineAlongTheInsideOfTheShape) {
    auto* balloon = presentAt({600, 400}, ArrowTopLeft);
    const QImage image = balloon->grab().toImage();
    const int w = balloon->width();
    const int h = balloon->height();
    const QColor black(Qt::black);
    // The inside is filled with the palette's tooltip background colour.
    const QColor fill = balloon->palette().color(QPalette::ToolTipBase);
    // A precondition: if the fill were black, frame and inside could not be told apart.
    ASSERT_NE(fill, black);
    // For ArrowTopLeft: the top edge, the left and right sides, the body's last row (h - 19, since
    // it is h - 18 high), a point on the pointer's slanted edge from (w - 40, h - 20) to (w - 20,
    // h), and the pixel at the tip.
    const QPoint edge[] = {{w / 2, 0},  {0, 10},         {w - 1, 10},
                           {8, h - 19}, {w - 25, h - 5}, {w - 21, h - 1}};
    for (const QPoint& p : edge) EXPECT_EQ(image.pixelColor(p), black) << p.x() << "," << p.y();
    // The same places one or two pixels further in show the fill.
    const QPoint inside[] = {{w / 2, 1}, {1, 10}, {w - 2, 10}, {8, h - 20}, {w - 23, h - 5}};
    for (const QPoint& p : inside) EXPECT_EQ(image.pixelColor(p), fill) << p.x() << "," << p.y();
}

TEST_F(BalloonTest, AnyLeftClickOnTheBalloonDismissesIt) {
    // Function pointers to pick the clicked widget, so a click on any of the labels counts as a
    // click on the balloon.
    QWidget* (*const targets[])(BalloonWindow*) = {
        [](BalloonWindow* b) -> QWidget* { return b; },
        [](BalloonWindow* b) -> QWidget* { return b->titleLabel(); },
        [](BalloonWindow* b) -> QWidget* { return b->textLabel(); },
        [](BalloonWindow* b) -> QWidget* { return b->iconLabel(); },
    };
    for (auto target : targets) {
        QPointer<BalloonWindow> balloon = presentAt({600, 400}, ArrowBottomRight);
        sendClick(target(balloon));
        // Released once the queued events are handled, not during the click.
        EXPECT_FALSE(balloon.isNull());
        runDeferredDeletes();
        EXPECT_TRUE(balloon.isNull());
    }

    QPointer<BalloonWindow> balloon = presentAt({600, 400}, ArrowBottomRight);
    // A right click is ignored: the balloon survives a flush of posted deletes.
    sendClick(balloon, Qt::RightButton);
    runDeferredDeletes();
    EXPECT_FALSE(balloon.isNull());
}

TEST_F(BalloonTest, DurationSetsTheCloseTimer) {
    // Seconds are turned into milliseconds. Zero or a negative duration leaves the timer stopped,
    // checked here as an interval of -1.
    const std::pair<int, int> cases[] = {{3, 3000}, {1, 1000}, {0, -1}, {-2, -1}};
    for (const auto& [duration, interval] : cases) {
        SCOPED_TRACE(duration);
        QPointer<BalloonWindow> balloon =
            presentAt({600, 400}, ArrowTopLeft, "Title", "Text", Info, duration);
        QTimer* timer = balloon->closeTimer();
        EXPECT_EQ(timer->isActive(), interval > 0);
        if (interval > 0) {
            EXPECT_EQ(timer->interval(), interval);
        }
        EXPECT_TRUE(timer->isSingleShot());
        // Emitting timeout through the meta-object closes the balloon even when the timer was
        // never started, so the connection is in place in every case.
        QMetaObject::invokeMethod(timer, "timeout");
        runDeferredDeletes();
        EXPECT_TRUE(balloon.isNull());
        // The balloon is already gone here, so the QPointer converts to null and the delete does
        // nothing.
        delete balloon;
    }
}

TEST_F(BalloonTest, BelongsToTheDesktopGoesWithItsOwnerAndComesBackWhenMinimised) {
    QPointer<BalloonWindow> balloon = presentAt({600, 400}, ArrowTopLeft);
    // With no QObject parent the balloon is a desktop window of its own, yet it is still destroyed
    // with the host when host is reset below.
    EXPECT_EQ(balloon->parent(), nullptr);
    EXPECT_TRUE(balloon->isWindow());
    ASSERT_NE(balloon->windowHandle(), nullptr);
    EXPECT_EQ(balloon->windowHandle()->transientParent(), nullptr);

    // The balloon refuses to be minimised: the state is undone and it stays visible.
    balloon->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(balloon->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(balloon->isVisible());

    // Minimising the owner leaves the balloon showing.
    host->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(balloon->isVisible());

    host.reset();
    EXPECT_TRUE(balloon.isNull());
}

TEST_F(BalloonTest, ScreenReadersMeetItAsAToolTipWithTitleAndText) {
    auto* balloon = presentAt({600, 400}, ArrowTopLeft, "Tavrin && friends", "one\r\ntwo && three");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(balloon);
    ASSERT_NE(accessible, nullptr);
    // Screen readers get the ToolTip role, with the title as the name and the text as the
    // description. Both are shown as the labels show them: "&&" as "&" and CRLF as a newline.
    EXPECT_EQ(accessible->role(), QAccessible::ToolTip);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Tavrin & friends");
    EXPECT_EQ(accessible->text(QAccessible::Description), "one\ntwo & three");
}

TEST_F(BalloonTest, StaysOnTheScreenWithItsPointerAsNearToThePointAsItReaches) {
    // The screen area around the point, as the placement code uses it; every case is placed
    // relative to its edges.
    const QRect area = availableAreaAt({600, 400});
    ASSERT_FALSE(area.isEmpty());
    const QString wideTitle = "A title wide enough for the pointer to slide under it";
    // The area's edges; right and bottom are the first pixels outside.
    const int left = area.x();
    const int top = area.y();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    struct EdgeCase {
        const char* edge;
        QPoint point;
        BalloonPosition position;
        // How far the tip ends up beside the point: a point 5 pixels from
        // the edge is out of the pointer's reach, which keeps 20 pixels clear
        // of the body's end.
        int horizontalMiss;
    };
    const EdgeCase cases[] = {
        {"inside", {left + 300, top + 300}, ArrowTopRight, 0},
        {"left", {left + 100, top + 300}, ArrowTopLeft, 0},
        {"right", {right - 100, top + 300}, ArrowTopRight, 0},
        {"left, at the edge", {left + 5, top + 300}, ArrowBottomLeft, 35},
        {"right, at the edge", {right - 5, top + 300}, ArrowBottomRight, -35},
        {"top", {left + 300, top + 5}, ArrowTopRight, 0},
        {"bottom", {left + 300, bottom - 5}, ArrowBottomRight, 0},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.edge);
        auto* balloon = presentAt(c.point, c.position, wideTitle);
        // The shape with the pointer in its starting place gives where the balloon would go if
        // nothing had to move: the point minus that tip.
        const BalloonShape aimed =
            BalloonShape::forPosition(c.position, balloon->width(), balloon->height());
        const QRect wanted(c.point - aimed.tip, balloon->size());
        const QRect placed = balloon->geometry();
        EXPECT_TRUE(area.contains(placed));
        // The balloon is moved by exactly the placement rule, and only the inside case stays where
        // it was aimed.
        EXPECT_EQ(placed, movedInside(wanted, area));
        EXPECT_EQ(placed == wanted, std::string(c.edge) == "inside");

        // The pointer cannot follow a move up or down.
        const QPoint tip = placed.topLeft() + balloon->shape().tip;
        // The pointer slides sideways to stay on the point, so the horizontal miss is 0 unless the
        // point is out of its reach. At 5 pixels from an edge the tip stops 40 pixels in, 35 from
        // the point. The vertical miss is whatever the move up or down was.
        EXPECT_EQ(tip - c.point, QPoint(c.horizontalMiss, placed.y() - wanted.y()));
        EXPECT_EQ(balloon->mask(), balloon->shape().region);
        delete balloon;
    }
}

TEST_F(BalloonTest, ClosingTheOwnerWindowEndsTheProgramWhileBalloonsShow) {
    // One balloon owned by the host and one with no owner, both showing while the host closes.
    presentAt({600, 400}, ArrowTopLeft);
    auto* orphan = new BalloonWindow;
    orphan->present(600, 400, "Title", "Text", Info, 0, ArrowTopRight);

    bool quitByClose = false;
    // Runs once the event loop below has started.
    QTimer::singleShot(0, host.get(), [this] { host->close(); });
    // lastWindowClosed firing, and exec returning 0, show that showing balloons do not count as
    // windows that keep the program running.
    const auto connection = QObject::connect(qApp, &QGuiApplication::lastWindowClosed,
                                             [&quitByClose] { quitByClose = true; });
    // Only a safety net should the program wrongly keep running.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    // Ends the loop with code 1 if nothing else has ended it within 10 seconds, so a failure
    // cannot hang the run.
    QObject::connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safetyNet.start(10000);
    const int exitCode = QApplication::exec();
    // The connection has no context object, so it is removed by hand to keep it from firing in
    // later tests.
    QObject::disconnect(connection);
    EXPECT_TRUE(quitByClose);
    EXPECT_EQ(exitCode, 0);
    // The unowned balloon goes with nothing else, so it is deleted here.
    delete orphan;
}

}  // namespace
