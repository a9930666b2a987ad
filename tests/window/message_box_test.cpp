// The notice and the error box, built for real and inspected without being
// run: the message exactly as given, wrapped at half the screen's width.
#include "window/message_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "window/application_title.h"

namespace tavrin::testing {
namespace {

// The box's message, laid out as the box shows it (shown, not run).
QTextEdit* shownMessageText(MessageBox& box) {
    box.show();
    return box.findChild<QTextEdit*>(QStringLiteral("messageText"));
}

int halfScreenWidth() {
    return QGuiApplication::primaryScreen()->geometry().width() / 2;
}

// Every line the message is laid out in, as (width, text) pairs.
std::vector<std::pair<qreal, QString>> laidOutLines(QTextEdit* text) {
    std::vector<std::pair<qreal, QString>> lines;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.emplace_back(line.naturalTextWidth(),
                               block.text().mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

TEST(MessageBox, ALongPathIsPublishedExactlyAndBrokenOnlyOnScreen) {
    // Folders and a file name each longer than half the screen, with no
    // place to break between words.
    const QString path = QStringLiteral("/home/someone/") +
                         QStringLiteral("a_rather_long_folder_name_").repeated(8) + "/" +
                         QStringLiteral("pieces.of.a.rather.long.file.name.").repeated(8) + "bin";
    const QString message = QStringLiteral("Cannot open file ") + path + ". Permission denied.";
    MessageBox box(MessageBox::Kind::Error, message);
    QTextEdit* text = shownMessageText(box);
    ASSERT_NE(text, nullptr);

    // Shown, copied and read out as given: no character added anywhere.
    EXPECT_EQ(text->toPlainText(), message);
    text->selectAll();
    text->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), message);
    // Nothing inside: the scroll bars of the text view never show.
    EXPECT_EQ(accessible->childCount(), 0);
    // The box is described by its message, as Qt's own message box is.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Description), message);

    // The path breaks inside itself, and every line fits the text's width,
    // which is at most half the screen's; all lines are in view.
    EXPECT_LE(text->width(), halfScreenWidth());
    const auto lines = laidOutLines(text);
    EXPECT_GE(lines.size(), 4u);
    QString joined;
    for (const auto& [width, line] : lines) {
        EXPECT_LE(width, text->width()) << line.toStdString();
        joined += line;
    }
    EXPECT_EQ(joined, message);
    EXPECT_LE(text->document()->size().height(), text->height());
}

TEST(MessageBox, WrapsAtHalfTheScreenWidthAndShrinksToShortTexts) {
    const QString sentence = QStringLiteral(
                                 "Every piece was written and the output folder now holds "
                                 "all of them, numbered in order. ")
                                 .repeated(4)
                                 .trimmed();
    MessageBox longBox(MessageBox::Kind::Notice, sentence);
    QTextEdit* wrapped = shownMessageText(longBox);
    ASSERT_NE(wrapped, nullptr);
    // Between words, as close to half the screen as the words allow: not a
    // tall thin column.
    EXPECT_LE(wrapped->width(), halfScreenWidth());
    EXPECT_GE(wrapped->width(), halfScreenWidth() * 9 / 10);
    for (const auto& [width, line] : laidOutLines(wrapped)) {
        EXPECT_LE(width, wrapped->width());
        EXPECT_TRUE(line.endsWith(' ') || sentence.endsWith(line)) << line.toStdString();
    }

    MessageBox shortBox(MessageBox::Kind::Notice, QStringLiteral("Done"));
    QTextEdit* single = shownMessageText(shortBox);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(laidOutLines(single).size(), 1u);
    EXPECT_LT(single->width(), halfScreenWidth() / 4);
}

TEST(MessageBox, NoticeAndErrorShareTheirFrame) {
    const std::pair<MessageBox::Kind, bool> kinds[] = {{MessageBox::Kind::Notice, false},
                                                       {MessageBox::Kind::Error, true}};
    for (const auto& [kind, hasIcon] : kinds) {
        SCOPED_TRACE(hasIcon ? "error" : "notice");
        MessageBox box(kind, QStringLiteral("Done"));
        EXPECT_EQ(box.windowTitle(), kApplicationTitle);
        EXPECT_TRUE(box.isModal());

        const auto* icon = box.findChild<QLabel*>(QStringLiteral("messageIcon"));
        EXPECT_EQ(icon != nullptr, hasIcon);
        if (icon != nullptr) {
            EXPECT_FALSE(icon->pixmap().isNull());
        }

        const auto buttons = box.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), "OK");
        EXPECT_TRUE(buttons.front()->isDefault());

        // At least as wide as its title, centred on the screen.
        EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(kApplicationTitle));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((box.geometry().center() - area.center()).manhattanLength(), 1);
    }
}

}  // namespace
}  // namespace tavrin::testing
