// The balloon window: where it points, how it is laid out and shaped, its
// icon and captions, and the ways it goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "balloon.h"

namespace {

// The offscreen platform can neither raise nor shape windows and says so
// every time; the balloon does both all the time.
QtMessageHandler previousHandler = nullptr;

void DropOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

const bool offscreenQuieted = [] {
    previousHandler = qInstallMessageHandler(DropOffscreenLimits);
    return true;
}();

// A shown window holding a hidden control, like the main window holding its
// progress bar. Balloons made with the window as owner go with it.
class BalloonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 120, 400, 300);
        control = new QWidget(host.get());
        control->setGeometry(50, 40, 33, 19);
        control->hide();
        host->show();
    }

    TBalloon* PresentAt(QPoint point, TBalloonPosition position, const QString& title = "Title",
                        const QString& text = "Some text", TBalloonType type = blnInfo,
                        int duration = 0) {
        auto* balloon = new TBalloon(host.get());
        balloon->Present(point.x(), point.y(), title, text, type, duration, position);
        return balloon;
    }

    std::unique_ptr<QWidget> host;
    QWidget* control = nullptr;
};

void SendClick(QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Control at (150, 160), 33 × 19 on the screen: right edge 183, bottom 179.
// Half of 33 is 16.5 and rounds down to 16, half of 19 is 9.5 and rounds up
// to 10; a 35 × 17 control rounds the other way (17.5 → 18, 8.5 → 8).
struct AnchorCase {
    QSize controlSize;
    TBalloonHoriz horizontal;
    TBalloonVert vertical;
    TBalloonPosition position;
    QPoint point;
};

TEST_F(BalloonTest, AnchorToControlAimsAtThePointAndPicksTheSide) {
    const AnchorCase cases[] = {
        {{33, 19}, blnLeft, blnTop, blnArrowTopLeft, {150, 160}},
        {{33, 19}, blnLeft, blnCenter, blnArrowBottomLeft, {150, 170}},
        {{33, 19}, blnLeft, blnBottom, blnArrowBottomLeft, {150, 179}},
        {{33, 19}, blnMiddle, blnTop, blnArrowTopLeft, {166, 160}},
        {{33, 19}, blnMiddle, blnCenter, blnArrowBottomRight, {166, 170}},
        {{33, 19}, blnMiddle, blnBottom, blnArrowBottomRight, {166, 179}},
        {{33, 19}, blnRight, blnTop, blnArrowTopRight, {183, 160}},
        {{33, 19}, blnRight, blnCenter, blnArrowTopRight, {183, 170}},
        {{33, 19}, blnRight, blnBottom, blnArrowBottomRight, {183, 179}},
        {{35, 17}, blnMiddle, blnCenter, blnArrowBottomRight, {168, 168}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "horizontal " << c.horizontal << ", vertical " << c.vertical << ", control "
                     << c.controlSize.width() << "x" << c.controlSize.height());
        control->resize(c.controlSize);
        auto* balloon = new TBalloon(host.get());
        balloon->AnchorToControl(control, c.horizontal, c.vertical, "Title", "Text", blnInfo, 0);
        EXPECT_EQ(balloon->Position(), c.position);
        EXPECT_EQ(balloon->geometry().topLeft() + balloon->Shape().Tip, c.point);
        EXPECT_TRUE(balloon->isVisible());
        delete balloon;
    }
}

struct ShapeCase {
    TBalloonPosition position;
    bool pointerOnTop;
    // The pointer's corners and its tip, from the balloon's size.
    std::array<QPoint, 3> (*pointer)(int w, int h);
    QPoint (*tip)(int w, int h);
    // The pixel of the shape that touches the tip.
    QPoint (*tipPixel)(int w, int h);
};

TEST_F(BalloonTest, PresentPlacesLaysOutAndShapesForEachPosition) {
    const ShapeCase cases[] = {
        {blnArrowTopLeft, false,
         [](int w, int h) {
             return std::array<QPoint, 3>{QPoint(w - 40, h - 20), QPoint(w - 20, h),
                                          QPoint(w - 20, h - 20)};
         },
         [](int w, int h) { return QPoint(w - 20, h); },
         [](int w, int h) { return QPoint(w - 21, h - 1); }},
        {blnArrowTopRight, false,
         [](int, int h) {
             return std::array<QPoint, 3>{QPoint(20, h - 20), QPoint(20, h), QPoint(40, h - 20)};
         },
         [](int, int h) { return QPoint(20, h); }, [](int, int h) { return QPoint(20, h - 1); }},
        {blnArrowBottomRight, true,
         [](int, int) {
             return std::array<QPoint, 3>{QPoint(20, 2), QPoint(20, 22), QPoint(40, 22)};
         },
         [](int, int) { return QPoint(20, 2); }, [](int, int) { return QPoint(20, 3); }},
        {blnArrowBottomLeft, true,
         [](int w, int) {
             return std::array<QPoint, 3>{QPoint(w - 20, 2), QPoint(w - 20, 22),
                                          QPoint(w - 40, 22)};
         },
         [](int w, int) { return QPoint(w - 20, 2); },
         [](int w, int) { return QPoint(w - 21, 3); }},
    };
    const QPoint point(600, 400);
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        auto* balloon = PresentAt(point, c.position);
        const int w = balloon->width();
        const int h = balloon->height();
        const TBalloonShape& shape = balloon->Shape();
        const QLabel* title = balloon->TitleLabel();
        const QLabel* text = balloon->TextLabel();

        // Layout: title and icon make room for a pointer on top.
        const int shift = c.pointerOnTop ? 20 : 0;
        EXPECT_EQ(title->pos(), QPoint(34, 12 + shift));
        EXPECT_EQ(balloon->Icon()->pos(), QPoint(10, 10 + shift));
        EXPECT_EQ(text->pos(), QPoint(10, title->y() + title->height() + 8));
        EXPECT_EQ(h, text->y() + text->height() + (c.pointerOnTop ? 10 : 30));

        // Shape: the body leaves room for the pointer; the tip is on the point.
        const QRect body = c.pointerOnTop ? QRect(0, 22, w, h - 22) : QRect(0, 0, w, h - 18);
        EXPECT_EQ(shape.Body, body);
        EXPECT_EQ(shape.Pointer, c.pointer(w, h));
        EXPECT_EQ(shape.Tip, c.tip(w, h));
        EXPECT_EQ(balloon->geometry().topLeft() + shape.Tip, point);
        EXPECT_TRUE(shape.Region.contains(c.tipPixel(w, h)));
        EXPECT_EQ(balloon->mask(), shape.Region);

        // Rounded corners, and nothing of the body beside the pointer.
        EXPECT_FALSE(shape.Region.contains(shape.Body.topLeft()));
        EXPECT_TRUE(shape.Region.contains(shape.Body.topLeft() + QPoint(2, 2)));
        const int besidePointer = c.pointerOnTop ? 10 : h - 10;
        EXPECT_FALSE(shape.Region.contains(QPoint(5, besidePointer)));
        EXPECT_FALSE(shape.Region.contains(QPoint(w - 5, besidePointer)));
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
        auto* balloon = PresentAt({600, 400}, blnArrowTopLeft, c.title, c.text);
        const QLabel* title = balloon->TitleLabel();
        const QLabel* text = balloon->TextLabel();
        const int titleRight = 34 + title->width();
        const int textRight = 10 + text->width();
        ASSERT_EQ(titleRight > textRight, c.titleSetsWidth);
        EXPECT_EQ(balloon->width(), (c.titleSetsWidth ? titleRight : textRight) + 10);
        delete balloon;
    }
}

TEST_F(BalloonTest, LabelsFitTheirCaptionsAndLinesOfText) {
    auto* one = PresentAt({600, 400}, blnArrowTopLeft, "Title", "one line");
    auto* three = PresentAt({600, 400}, blnArrowTopLeft, "Title", "one line\r\ntwo\r\nthree");
    EXPECT_EQ(three->TextLabel()->text(), "one line\ntwo\nthree");
    EXPECT_GT(three->TextLabel()->height(), 2 * one->TextLabel()->height());
    EXPECT_EQ(three->TextLabel()->width(), one->TextLabel()->width());
    // An empty title still takes a line, so the text does not move up.
    auto* untitled = PresentAt({600, 400}, blnArrowTopLeft, "", "one line");
    EXPECT_EQ(untitled->TextLabel()->y(), one->TextLabel()->y());
    EXPECT_TRUE(one->TitleLabel()->font().bold());
    EXPECT_FALSE(one->TextLabel()->font().bold());
}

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
        auto* balloon = PresentAt({600, 400}, blnArrowTopLeft, caption, caption);
        EXPECT_EQ(balloon->TitleLabel()->text(), shown);
        EXPECT_EQ(balloon->TextLabel()->text(), shown);
        EXPECT_EQ(balloon->TitleLabel()->textFormat(), Qt::PlainText);
        delete balloon;
    }
}

TEST_F(BalloonTest, IconFollowsTheTypeWithItsBackgroundTransparent) {
    const std::pair<TBalloonType, const char*> cases[] = {
        {blnInfo, ":/tavrin/info.bmp"},
        {blnError, ":/tavrin/error.bmp"},
        {blnWarning, ":/tavrin/warning.bmp"},
        {static_cast<TBalloonType>(7), ":/tavrin/info.bmp"},
    };
    for (const auto& [type, resource] : cases) {
        SCOPED_TRACE(resource);
        const QImage expected(resource);
        ASSERT_EQ(expected.size(), QSize(16, 16));
        const QRgb background = expected.pixel(0, 15);
        auto* balloon = PresentAt({600, 400}, blnArrowTopLeft, "Title", "Text", type);
        const QImage shown =
            balloon->Icon()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), expected.size());
        int transparent = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb want = expected.pixel(x, y);
                const QRgb got = shown.pixel(x, y);
                if (want == background) {
                    EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
                    ++transparent;
                } else {
                    EXPECT_EQ(qAlpha(got), 255) << x << "," << y;
                    EXPECT_EQ(qRgb(qRed(got), qGreen(got), qBlue(got)), want) << x << "," << y;
                }
            }
        }
        EXPECT_GT(transparent, 0);
        delete balloon;
    }
}

TEST_F(BalloonTest, FrameIsABlackLineAlongTheInsideOfTheShape) {
    auto* balloon = PresentAt({600, 400}, blnArrowTopLeft);
    const QImage image = balloon->grab().toImage();
    const int w = balloon->width();
    const int h = balloon->height();
    const QColor black(Qt::black);
    const QColor fill = balloon->palette().color(QPalette::ToolTipBase);
    ASSERT_NE(fill, black);
    const QPoint edge[] = {{w / 2, 0},  {0, 10},         {w - 1, 10},
                           {8, h - 19}, {w - 25, h - 5}, {w - 21, h - 1}};
    for (const QPoint& p : edge) EXPECT_EQ(image.pixelColor(p), black) << p.x() << "," << p.y();
    const QPoint inside[] = {{w / 2, 1}, {1, 10}, {w - 2, 10}, {8, h - 20}, {w - 23, h - 5}};
    for (const QPoint& p : inside) EXPECT_EQ(image.pixelColor(p), fill) << p.x() << "," << p.y();
}

TEST_F(BalloonTest, AnyLeftClickOnTheBalloonDismissesIt) {
    QWidget* (*const targets[])(TBalloon*) = {
        [](TBalloon* b) -> QWidget* { return b; },
        [](TBalloon* b) -> QWidget* { return b->TitleLabel(); },
        [](TBalloon* b) -> QWidget* { return b->TextLabel(); },
        [](TBalloon* b) -> QWidget* { return b->Icon(); },
    };
    for (auto target : targets) {
        QPointer<TBalloon> balloon = PresentAt({600, 400}, blnArrowBottomRight);
        SendClick(target(balloon));
        // Released once the queued events are handled, not during the click.
        EXPECT_FALSE(balloon.isNull());
        RunDeferredDeletes();
        EXPECT_TRUE(balloon.isNull());
    }

    QPointer<TBalloon> balloon = PresentAt({600, 400}, blnArrowBottomRight);
    SendClick(balloon, Qt::RightButton);
    RunDeferredDeletes();
    EXPECT_FALSE(balloon.isNull());
}

TEST_F(BalloonTest, DurationSetsTheCloseTimer) {
    const std::pair<int, int> cases[] = {{3, 3000}, {1, 1000}, {0, -1}, {-2, -1}};
    for (const auto& [duration, interval] : cases) {
        SCOPED_TRACE(duration);
        QPointer<TBalloon> balloon =
            PresentAt({600, 400}, blnArrowTopLeft, "Title", "Text", blnInfo, duration);
        QTimer* timer = balloon->CloseTimer();
        EXPECT_EQ(timer->isActive(), interval > 0);
        if (interval > 0) {
            EXPECT_EQ(timer->interval(), interval);
        }
        EXPECT_TRUE(timer->isSingleShot());
        QMetaObject::invokeMethod(timer, "timeout");
        RunDeferredDeletes();
        EXPECT_TRUE(balloon.isNull());
        delete balloon;
    }
}

TEST_F(BalloonTest, BelongsToItsOwnerAndComesBackWhenMinimised) {
    auto* balloon = PresentAt({600, 400}, blnArrowTopLeft);
    EXPECT_EQ(balloon->parentWidget(), host.get());
    EXPECT_TRUE(balloon->isWindow());

    balloon->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(balloon->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(BalloonTest, ClosingTheOwnerWindowEndsTheProgramWhileBalloonsShow) {
    PresentAt({600, 400}, blnArrowTopLeft);
    auto* orphan = new TBalloon;
    orphan->Present(600, 400, "Title", "Text", blnInfo, 0, blnArrowTopRight);

    bool quitByClose = false;
    QTimer::singleShot(0, host.get(), [this] { host->close(); });
    const auto connection = QObject::connect(qApp, &QGuiApplication::lastWindowClosed,
                                             [&quitByClose] { quitByClose = true; });
    // Only a safety net should the program wrongly keep running.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safetyNet.start(10000);
    const int exitCode = QApplication::exec();
    QObject::disconnect(connection);
    EXPECT_TRUE(quitByClose);
    EXPECT_EQ(exitCode, 0);
    delete orphan;
}

}  // namespace
