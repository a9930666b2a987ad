// The balloon component: its stored settings and what popUp makes of them.
#include "balloon/balloon_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "balloon/balloon_window.h"

// The balloon's headers leave the global namespace alone: a value of theirs
// put there would clash with these.
[[maybe_unused]] constexpr int Info = 0, Left = 0, Top = 0, ArrowTopLeft = 0;

namespace {

using namespace tavrin;

// Only the properties declared on BalloonControl itself (those past propertyOffset) are counted,
// so inherited ones such as objectName are left out. Their names and order must match the list
// exactly.
TEST(BalloonControl, SettingsAreStoredByName) {
    const QMetaObject& meta = BalloonControl::staticMetaObject;
    const char* const names[] = {
        "text",     "title",   "duration",         "horizontal",       "vertical",
        "position", "control", "pixelCoordinateX", "pixelCoordinateY", "balloonType"};
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), std::size(names));
    for (int i = 0; i < int(std::size(names)); ++i)
        EXPECT_STREQ(meta.property(meta.propertyOffset() + i).name(), names[i]);

    // valueToKey is asked for 0, 1, 2 in turn, so each enumeration's keys must keep these numeric
    // values as well as these names.
    const std::pair<QMetaEnum, QStringList> enums[] = {
        {QMetaEnum::fromType<BalloonType>(), {"Info", "Error", "Warning"}},
        {QMetaEnum::fromType<BalloonHorizontal>(), {"Left", "Middle", "Right"}},
        {QMetaEnum::fromType<BalloonVertical>(), {"Top", "Center", "Bottom"}},
        {QMetaEnum::fromType<BalloonPosition>(),
         {"ArrowTopLeft", "ArrowTopRight", "ArrowBottomLeft", "ArrowBottomRight"}},
    };
    for (const auto& [metaEnum, keys] : enums) {
        ASSERT_EQ(metaEnum.keyCount(), keys.size()) << metaEnum.name();
        for (int value = 0; value < keys.size(); ++value)
            EXPECT_EQ(QString::fromLatin1(metaEnum.valueToKey(value)), keys[value]);
    }

    // What a design stores by name reads back as the value.
    QWidget owner;
    BalloonControl component(&owner);
    // setProperty with a string makes Qt's meta-object system turn the key into the enumeration
    // value. It returns true only if the property exists and the key converts.
    EXPECT_TRUE(component.setProperty("horizontal", QStringLiteral("Right")));
    EXPECT_TRUE(component.setProperty("vertical", QStringLiteral("Center")));
    EXPECT_TRUE(component.setProperty("position", QStringLiteral("ArrowBottomLeft")));
    EXPECT_TRUE(component.setProperty("balloonType", QStringLiteral("Warning")));
    EXPECT_EQ(component.horizontal(), BalloonHorizontal::Right);
    EXPECT_EQ(component.vertical(), BalloonVertical::Center);
    EXPECT_EQ(component.position(), BalloonPosition::ArrowBottomLeft);
    EXPECT_EQ(component.balloonType(), BalloonType::Warning);
}

// The cases show what balloonText does. Lines are joined with CRLF. Empty lines at either end are
// dropped while inner ones stay. Blanks and control characters are trimmed from both ends. "&&" is
// left as it is for the window to show as one ampersand.
TEST(BalloonControl, TextIsJoinedWithLineBreaksAndTrimmed) {
    const std::pair<QStringList, QString> cases[] = {
        {{"", "a && b", "", ""}, "a && b"},
        {{"one", "", "two "}, "one\r\n\r\ntwo"},
        {{" \t first", "last\x01"}, "first\r\nlast"},
        {{"                        [ OK ]", ""}, "[ OK ]"},
        {{}, ""},
    };
    for (const auto& [lines, text] : cases) {
        SCOPED_TRACE(lines.join('|').toStdString());
        EXPECT_EQ(BalloonControl::balloonText(lines), text);
    }
}

// The window is owned through the unique_ptr. The bar and the component are its Qt children, so
// both go when the window is reset or the fixture ends.
class PopUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 120, 463, 448);
        bar = new QWidget(window.get());
        bar->setGeometry(35, 400, 384, 16);
        // Kept hidden to show that popUp aims at the control's geometry even when it is not
        // visible.
        bar->hide();
        window->show();
        component = new BalloonControl(window.get());
        component->setControl(bar);
        // Right with Top is what makes the balloon point with ArrowTopRight in the test below,
        // whatever setPosition holds.
        component->setHorizontal(BalloonHorizontal::Right);
        component->setVertical(BalloonVertical::Top);
        // Kept, but not what popUp uses.
        component->setPosition(BalloonPosition::ArrowBottomLeft);
        component->setTitle("Title");
        component->setText({"", "a && b", "", ""});
    }

    std::unique_ptr<QWidget> window;
    QWidget* bar = nullptr;
    BalloonControl* component = nullptr;
};

// Dismissed balloons are deleted through posted DeferredDelete events. With no event loop running
// in these tests, they must be flushed by hand before a QPointer reads null.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PopUpTest, EachPopUpShowsAFurtherBalloonOfTheDesktopThatGoesWithTheWindow) {
    QPointer<BalloonWindow> first = component->popUp();
    QPointer<BalloonWindow> second = component->popUp();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (BalloonWindow* balloon : {first.data(), second.data()}) {
        EXPECT_TRUE(balloon->isVisible());
        // Its own window, not one of the main window's, so that minimising
        // the main window neither takes it along nor is undone by it.
        EXPECT_EQ(balloon->parent(), nullptr);
        ASSERT_NE(balloon->windowHandle(), nullptr);
        EXPECT_EQ(balloon->windowHandle()->transientParent(), nullptr);
        EXPECT_EQ(balloon->titleLabel()->text(), "Title");
        EXPECT_EQ(balloon->textLabel()->text(), "a & b");
        // Above and to the right of the bar's top-right corner.
        EXPECT_EQ(balloon->position(), BalloonPosition::ArrowTopRight);
        // The tip lies inside the balloon, so its screen point is the balloon's top left plus the
        // tip: 100 + 35 + 384 = 519 and 120 + 400 = 520, the bar's top-right corner on the screen.
        EXPECT_EQ(balloon->geometry().topLeft() + balloon->shape().tip,
                  QPoint(100 + 35 + 384, 120 + 400));
        // The duration was never set in this fixture, and with no duration the close timer is
        // never started.
        EXPECT_FALSE(balloon->closeTimer()->isActive());
    }

    // Balloons go with the window, not with the component.
    delete component;
    EXPECT_FALSE(first.isNull());
    window.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(PopUpTest, PopUpPassesTypeAndDuration) {
    component->setBalloonType(BalloonType::Error);
    // The duration is in seconds; the balloon's timer runs in milliseconds, hence 4000.
    component->setDuration(4);
    BalloonWindow* balloon = component->popUp();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->closeTimer()->interval(), 4000);
    EXPECT_TRUE(balloon->closeTimer()->isActive());
    // The icon is compared with the error resource at one pixel near the middle of the 16 × 16
    // image. Both are converted to RGB32 so that format differences do not matter.
    const QImage error(":/tavrin/error.bmp");
    EXPECT_EQ(
        balloon->iconLabel()->pixmap().toImage().convertToFormat(QImage::Format_RGB32).pixel(8, 8),
        error.convertToFormat(QImage::Format_RGB32).pixel(8, 8));
}

TEST_F(PopUpTest, DismissAllClosesTheBalloonsOfThisComponentStillShowing) {
    QPointer<BalloonWindow> clicked = component->popUp();
    QPointer<BalloonWindow> first = component->popUp();
    QPointer<BalloonWindow> second = component->popUp();
    // dismiss deletes later, not at once, so the flush is needed before clicked reads null.
    clicked->dismiss();
    runDeferredDeletes();
    ASSERT_TRUE(clicked.isNull());

    // A second component on the same window and bar; dismissAll of the first must leave its
    // balloon alone, so each component tracks only the balloons it made.
    BalloonControl other(window.get());
    other.setControl(bar);
    QPointer<BalloonWindow> elsewhere = other.popUp();

    component->dismissAll();
    runDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(elsewhere.isNull());
    // Nothing left to close is no fault.
    component->dismissAll();
}

// With no control there is nothing to aim at, and popUp returns null without creating a window.
TEST_F(PopUpTest, WithoutAControlNothingIsShown) {
    component->setControl(nullptr);
    EXPECT_EQ(component->popUp(), nullptr);
    // The control going away clears the setting.
    component->setControl(bar);
    // The component holds the control in a way that is cleared when the widget is destroyed, so
    // control() reads null without a further setControl.
    delete bar;
    EXPECT_EQ(component->control(), nullptr);
    EXPECT_EQ(component->popUp(), nullptr);
}

}  // namespace
