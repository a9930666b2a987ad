#include "balloon/balloon_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "balloon/balloon_placement.h"

namespace tavrin {

namespace {

constexpr int kPointerOnTopShift = 20;

// n / 2 rounded to the nearest integer, halves to the even neighbour.
int halfRoundedToEven(int n) {
    const int quotient = n / 2;
    const int remainder = n % 2;
    if (remainder == 0 || quotient % 2 == 0) return quotient;
    return quotient + remainder;
}

// Labels read "&" as an accelerator marker: "&&" shows one "&", a lone "&"
// is not shown. Line breaks (CR LF, CR or LF) become plain LF.
QString shownText(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                shown += u'&';
                ++i;
            }
        } else if (c == u'\r') {
            shown += u'\n';
            if (i + 1 < caption.size() && caption.at(i + 1) == u'\n') ++i;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Sets a label's caption and fits the label to it. An empty caption is
// measured as one blank so the label keeps a line's height.
void setAutoSizedCaption(QLabel* label, const QString& caption) {
    const QString shown = shownText(caption);
    label->setText(shown);
    const QFontMetrics metrics(label->font());
    const QRect extent = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                              shown.isEmpty() ? QStringLiteral(" ") : shown);
    label->resize(extent.size());
}

QPixmap iconPicture(BalloonType type) {
    QString name;
    switch (type) {
        case BalloonType::Error:
            name = QStringLiteral(":/tavrin/error.bmp");
            break;
        case BalloonType::Warning:
            name = QStringLiteral(":/tavrin/warning.bmp");
            break;
        default:
            name = QStringLiteral(":/tavrin/info.bmp");
            break;
    }
    QPixmap picture(name);
    if (picture.isNull()) return picture;
    // The picture's background is whatever colour its bottom-left pixel has.
    const QImage image = picture.toImage();
    const QColor background = image.pixelColor(0, image.height() - 1);
    picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
    return picture;
}

// Screen readers meet a balloon as a tool tip; its name and description are
// the title and text it shows.
QAccessibleInterface* balloonAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(BalloonWindow::staticMetaObject.className())) return nullptr;
    return new QAccessibleWidget(static_cast<BalloonWindow*>(object), QAccessible::ToolTip);
}

}  // namespace

BalloonWindow::BalloonWindow(QWidget* owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_titleLabel(new QLabel(this)),
      m_textLabel(new QLabel(this)),
      m_iconLabel(new QLabel(this)),
      m_closeTimer(new QTimer(this)) {
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(balloonAccessible);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);

    // A window of the desktop, not of the owner, and a tool-tip window, which
    // window managers leave alone (on X11 it bypasses them): minimising the
    // owner neither takes the balloon along nor is undone by it. It goes with
    // its owner all the same.
    if (owner != nullptr) connect(owner, &QObject::destroyed, this, [this] { delete this; });

    // Shown beside whatever the user is working in, never taking focus, and
    // never what keeps the program running.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);

    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    QFont bold = font;
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->move(34, 12);
    m_textLabel->move(10, 0);
    m_iconLabel->setGeometry(10, 10, 16, 16);
    for (QLabel* label : {m_titleLabel, m_textLabel, m_iconLabel}) {
        label->setTextFormat(Qt::PlainText);
        // Every click on the balloon, wherever it lands, goes to the balloon.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(0);
    connect(m_closeTimer, &QTimer::timeout, this, &BalloonWindow::dismiss);
}

void BalloonWindow::anchorToControl(QWidget* control, BalloonHorizontal horizontal,
                                    BalloonVertical vertical, const QString& title,
                                    const QString& text, BalloonType type, int duration) {
    // The control's rectangle on the screen, right and bottom exclusive; a
    // child's position is known also while it is hidden.
    const QRect r = control->isWindow()
                        ? control->frameGeometry()
                        : QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();

    int y = top;
    if (vertical == BalloonVertical::Center) y = top + halfRoundedToEven(bottom - top);
    if (vertical == BalloonVertical::Bottom) y = bottom;
    int x = left;
    if (horizontal == BalloonHorizontal::Middle) x = left + halfRoundedToEven(right - left);
    if (horizontal == BalloonHorizontal::Right) x = right;

    // Rows: horizontal aim; columns: top, center, bottom.
    using enum BalloonPosition;
    static constexpr BalloonPosition kPositions[3][3] = {
        {ArrowTopLeft, ArrowBottomLeft, ArrowBottomLeft},
        {ArrowTopLeft, ArrowBottomRight, ArrowBottomRight},
        {ArrowTopRight, ArrowTopRight, ArrowBottomRight},
    };
    const int row = std::clamp(static_cast<int>(horizontal), 0, 2);
    const int column = std::clamp(static_cast<int>(vertical), 0, 2);
    present(x, y, title, text, type, duration, kPositions[row][column]);
}

void BalloonWindow::present(int x, int y, const QString& title, const QString& text,
                            BalloonType type, int duration, BalloonPosition position) {
    m_position = position;
    const bool onTop = pointerOnTop(position);

    setAutoSizedCaption(m_titleLabel, title);
    if (onTop) m_titleLabel->move(m_titleLabel->x(), m_titleLabel->y() + kPointerOnTopShift);
    m_textLabel->move(m_textLabel->x(), m_titleLabel->y() + m_titleLabel->height() + 8);
    setAutoSizedCaption(m_textLabel, text);
    if (onTop) m_iconLabel->move(m_iconLabel->x(), m_iconLabel->y() + kPointerOnTopShift);
    m_iconLabel->setPixmap(iconPicture(type));
    setAccessibleName(m_titleLabel->text());
    setAccessibleDescription(m_textLabel->text());

    const int height = m_textLabel->y() + m_textLabel->height() + (onTop ? 10 : 30);
    const int titleRight = m_titleLabel->x() + m_titleLabel->width();
    const int textRight = m_textLabel->x() + m_textLabel->width();
    const int width = (titleRight > textRight ? titleRight : textRight) + 10;
    resize(width, height);

    // The pointer's tip on the point, unless that would cut the balloon off
    // the screen the point is on: then the balloon moves inside the screen
    // and its pointer slides along the edge to stay on the point, as far as
    // the body reaches.
    m_shape = BalloonShape::forPosition(position, this->width(), this->height());
    const QPoint point(x, y);
    const QRect aimed(point - m_shape.tip, size());
    const QRect area = availableAreaAt(point);
    const QRect placed = area.isEmpty() ? aimed : movedInside(aimed, area);
    if (placed.x() != aimed.x())
        m_shape = BalloonShape::forPosition(position, this->width(), this->height(),
                                            point.x() - placed.x());
    move(placed.topLeft());

    setMask(m_shape.region);
    show();

    if (duration > 0) {
        // QTimer counts in int milliseconds; longer times are as good as never.
        const long long milliseconds = static_cast<long long>(duration) * 1000;
        m_closeTimer->setInterval(static_cast<int>(std::min<long long>(milliseconds, INT_MAX)));
        m_closeTimer->start();
    }
}

void BalloonWindow::dismiss() {
    deleteLater();
}

void BalloonWindow::keepOnTop() {
    raise();
}

void BalloonWindow::paintFrame() {
    // A one-pixel line along the inside of the outline: the pixels of the
    // shape that have a neighbour outside it.
    const QRegion& region = m_shape.region;
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) &
                          region.translated(0, 1) & region.translated(0, -1);
    QPainter painter(this);
    for (const QRect& rect : region - inner) painter.fillRect(rect, Qt::black);
}

void BalloonWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    paintFrame();
}

void BalloonWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOnTop();
}

void BalloonWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // A balloon stays in view until it is dismissed.
        showNormal();
        raise();
    } else if (event->type() == QEvent::ActivationChange) {
        keepOnTop();
    }
    QWidget::changeEvent(event);
}

void BalloonWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_clickStarted = true;
    event->accept();
}

void BalloonWindow::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release of the left button on the balloon.
    if (event->button() == Qt::LeftButton && m_clickStarted &&
        rect().contains(event->position().toPoint()))
        dismiss();
    m_clickStarted = false;
    event->accept();
}

}  // namespace tavrin
