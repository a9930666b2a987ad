/*
 * Builds a fixed-size modal dialog: the text in a selectable, wrapping label, a critical icon on
 * its left for errors only, and a centred OK button that accepts the dialog. The parent's screen,
 * else the primary one, supplies the area that limits the text to half its width and that the box
 * is centred on.
 */
#include "message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "application_title.h"

MessageBox::MessageBox(Kind kind, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(kApplicationTitle);
    setModal(true);

    QScreen* screen = parent != nullptr && parent->screen() != nullptr
                          ? parent->screen()
                          : QGuiApplication::primaryScreen();
    // With no screen at all, a 1024 x 768 area stands in.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    auto* message = new QLabel(this);
    message->setObjectName("MessageText");
    message->setTextFormat(Qt::PlainText);
    // Long paths have no blanks to wrap at; let them wrap after each "/".
    message->setText(QString(text).replace(QLatin1Char('/'), QStringLiteral("/\u200B")));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setMaximumWidth(area.width() / 2);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    if (kind == Kind::Error) {
        auto* icon = new QLabel(this);
        icon->setObjectName("MessageIcon");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    row->addWidget(message, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("MessageOk");
    ok->setDefault(true);
    ok->setMinimumWidth(75);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(row);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    // Wide enough that the title bar shows the whole title next to its buttons.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    // The title's width plus a fifth: a 300-pixel title gives 360, and 120 more for the title-bar
    // buttons makes a 480-pixel spacer, at most half the screen's width.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) * 6 / 5;
    column->addItem(new QSpacerItem(std::min(titleWidth + 120, area.width() / 2), 0));

    adjustSize();
    // Centred only after adjustSize, so that rect() is the final size.
    move(area.center() - rect().center());
}
