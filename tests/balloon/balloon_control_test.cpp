// The balloon component: its stored settings and what PopUp makes of them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "balloon.h"

namespace {

TEST(BalloonControl, SettingsAreStoredByName) {
    const QMetaObject& meta = TBalloonControl::staticMetaObject;
    const char* const names[] = {
        "Text",     "Title",   "Duration",         "Horizontal",       "Vertical",
        "Position", "Control", "PixelCoordinateX", "PixelCoordinateY", "BalloonType"};
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), std::size(names));
    for (int i = 0; i < int(std::size(names)); ++i)
        EXPECT_STREQ(meta.property(meta.propertyOffset() + i).name(), names[i]);

    const std::pair<QMetaEnum, QStringList> enums[] = {
        {QMetaEnum::fromType<TBalloonType>(), {"blnInfo", "blnError", "blnWarning"}},
        {QMetaEnum::fromType<TBalloonHoriz>(), {"blnLeft", "blnMiddle", "blnRight"}},
        {QMetaEnum::fromType<TBalloonVert>(), {"blnTop", "blnCenter", "blnBottom"}},
        {QMetaEnum::fromType<TBalloonPosition>(),
         {"blnArrowTopLeft", "blnArrowTopRight", "blnArrowBottomLeft", "blnArrowBottomRight"}},
    };
    for (const auto& [metaEnum, keys] : enums) {
        ASSERT_EQ(metaEnum.keyCount(), keys.size()) << metaEnum.name();
        for (int value = 0; value < keys.size(); ++value)
            EXPECT_EQ(QString::fromLatin1(metaEnum.valueToKey(value)), keys[value]);
    }

    // What a design stores by name reads back as the value.
    TBalloonControl component;
    EXPECT_TRUE(component.setProperty("Horizontal", QStringLiteral("blnRight")));
    EXPECT_TRUE(component.setProperty("Vertical", QStringLiteral("blnCenter")));
    EXPECT_TRUE(component.setProperty("Position", QStringLiteral("blnArrowBottomLeft")));
    EXPECT_TRUE(component.setProperty("BalloonType", QStringLiteral("blnWarning")));
    EXPECT_EQ(component.Horizontal(), blnRight);
    EXPECT_EQ(component.Vertical(), blnCenter);
    EXPECT_EQ(component.Position(), blnArrowBottomLeft);
    EXPECT_EQ(component.BalloonType(), blnWarning);
}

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
        EXPECT_EQ(TBalloonControl::BalloonText(lines), text);
    }
}

class PopUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 120, 463, 448);
        bar = new QWidget(window.get());
        bar->setGeometry(35, 400, 384, 16);
        bar->hide();
        window->show();
        component = new TBalloonControl(window.get());
        component->SetControl(bar);
        component->SetHorizontal(blnRight);
        component->SetVertical(blnTop);
        component->SetPosition(blnArrowBottomLeft);  // kept, but not what PopUp uses
        component->SetTitle("Title");
        component->SetText({"", "a && b", "", ""});
    }

    std::unique_ptr<QWidget> window;
    QWidget* bar = nullptr;
    TBalloonControl* component = nullptr;
};

TEST_F(PopUpTest, EachPopUpShowsAFurtherBalloonOwnedByTheWindow) {
    QPointer<TBalloon> first = component->PopUp();
    QPointer<TBalloon> second = component->PopUp();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (TBalloon* balloon : {first.data(), second.data()}) {
        EXPECT_TRUE(balloon->isVisible());
        EXPECT_EQ(balloon->parentWidget(), window.get());
        EXPECT_EQ(balloon->TitleLabel()->text(), "Title");
        EXPECT_EQ(balloon->TextLabel()->text(), "a & b");
        // Above and to the right of the bar's top-right corner.
        EXPECT_EQ(balloon->Position(), blnArrowTopRight);
        EXPECT_EQ(balloon->geometry().topLeft() + balloon->Shape().Tip,
                  QPoint(100 + 35 + 384, 120 + 400));
        EXPECT_FALSE(balloon->CloseTimer()->isActive());
    }

    // Balloons belong to the window, not to the component.
    delete component;
    EXPECT_FALSE(first.isNull());
    window.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(PopUpTest, PopUpPassesTypeAndDuration) {
    component->SetBalloonType(blnError);
    component->SetDuration(4);
    TBalloon* balloon = component->PopUp();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->CloseTimer()->interval(), 4000);
    EXPECT_TRUE(balloon->CloseTimer()->isActive());
    const QImage error(":/tavrin/error.bmp");
    EXPECT_EQ(balloon->Icon()->pixmap().toImage().convertToFormat(QImage::Format_RGB32).pixel(8, 8),
              error.convertToFormat(QImage::Format_RGB32).pixel(8, 8));
}

TEST_F(PopUpTest, WithoutAWindowOwnerTheBalloonHasNoParent) {
    QObject plainOwner;
    TBalloonControl loose(&plainOwner);
    loose.SetControl(bar);
    std::unique_ptr<TBalloon> balloon(loose.PopUp());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->parentWidget(), nullptr);
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(PopUpTest, WithoutAControlNothingIsShown) {
    component->SetControl(nullptr);
    EXPECT_EQ(component->PopUp(), nullptr);
    // The control going away clears the setting.
    component->SetControl(bar);
    delete bar;
    EXPECT_EQ(component->Control(), nullptr);
    EXPECT_EQ(component->PopUp(), nullptr);
}

}  // namespace
