#include "balloon_window.h"

#include <QBitmap>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Room left under the body for a pointer at the bottom, and above it for a
// pointer on top.
constexpr int kBodyEndAbovePointer = 18;
constexpr int kBodyTopBelowPointer = 22;
constexpr int kCornerEllipse = 7;
constexpr int kPointerOnTopShift = 20;

bool PointerOnTop(TBalloonPosition position) {
    return position == blnArrowBottomLeft || position == blnArrowBottomRight;
}

// n / 2 rounded to the nearest integer, halves to the even neighbour.
int HalfRoundedToEven(int n) {
    const int quotient = n / 2;
    const int remainder = n % 2;
    if (remainder == 0 || quotient % 2 == 0) return quotient;
    return quotient + remainder;
}

// Labels read "&" as an accelerator marker: "&&" shows one "&", a lone "&"
// is not shown. Line breaks (CR LF, CR or LF) become plain LF.
QString ShownText(const QString& caption) {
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
void SetAutoSizedCaption(QLabel* label, const QString& caption) {
    const QString shown = ShownText(caption);
    label->setText(shown);
    const QFontMetrics metrics(label->font());
    const QRect extent = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                              shown.isEmpty() ? QStringLiteral(" ") : shown);
    label->resize(extent.size());
}

QPixmap IconPicture(TBalloonType type) {
    QString name;
    switch (type) {
        case blnError:
            name = QStringLiteral(":/tavrin/error.bmp");
            break;
        case blnWarning:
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

// A rectangle with rounded corners made of ellipse quarters; a pixel belongs
// to it when its centre lies inside the outline.
QRegion RoundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight) {
    const double rx = ellipseWidth / 2.0;
    const double ry = ellipseHeight / 2.0;
    QRegion region;
    for (int row = 0; row < rect.height(); ++row) {
        const double centre = row + 0.5;
        const double fromEdge = std::min(centre, rect.height() - centre);
        int inset = 0;
        if (fromEdge < ry) {
            const double dy = (ry - fromEdge) / ry;
            const double dx = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
            inset = std::max(0, static_cast<int>(std::ceil(rx - dx - 0.5)));
        }
        const int width = rect.width() - 2 * inset;
        if (width > 0) region += QRect(rect.left() + inset, rect.top() + row, width, 1);
    }
    return region;
}

}  // namespace

TBalloon::TBalloon(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_title(new QLabel(this)),
      m_text(new QLabel(this)),
      m_icon(new QLabel(this)),
      m_closeTimer(new QTimer(this)) {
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
    m_title->setFont(bold);
    m_title->move(34, 12);
    m_text->move(10, 0);
    m_icon->setGeometry(10, 10, 16, 16);
    for (QLabel* label : {m_title, m_text, m_icon}) {
        label->setTextFormat(Qt::PlainText);
        // Every click on the balloon, wherever it lands, goes to the balloon.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(0);
    connect(m_closeTimer, &QTimer::timeout, this, &TBalloon::Dismiss);
}

void TBalloon::AnchorToControl(QWidget* control, TBalloonHoriz horizontal, TBalloonVert vertical,
                               const QString& title, const QString& text, TBalloonType type,
                               int duration) {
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
    if (vertical == blnCenter) y = top + HalfRoundedToEven(bottom - top);
    if (vertical == blnBottom) y = bottom;
    int x = left;
    if (horizontal == blnMiddle) x = left + HalfRoundedToEven(right - left);
    if (horizontal == blnRight) x = right;

    // Rows: horizontal aim; columns: top, center, bottom.
    static constexpr TBalloonPosition kPositions[3][3] = {
        {blnArrowTopLeft, blnArrowBottomLeft, blnArrowBottomLeft},
        {blnArrowTopLeft, blnArrowBottomRight, blnArrowBottomRight},
        {blnArrowTopRight, blnArrowTopRight, blnArrowBottomRight},
    };
    const int row = std::clamp(static_cast<int>(horizontal), 0, 2);
    const int column = std::clamp(static_cast<int>(vertical), 0, 2);
    Present(x, y, title, text, type, duration, kPositions[row][column]);
}

void TBalloon::Present(int x, int y, const QString& title, const QString& text, TBalloonType type,
                       int duration, TBalloonPosition position) {
    m_position = position;
    const bool pointerOnTop = PointerOnTop(position);

    SetAutoSizedCaption(m_title, title);
    if (pointerOnTop) m_title->move(m_title->x(), m_title->y() + kPointerOnTopShift);
    m_text->move(m_text->x(), m_title->y() + m_title->height() + 8);
    SetAutoSizedCaption(m_text, text);
    if (pointerOnTop) m_icon->move(m_icon->x(), m_icon->y() + kPointerOnTopShift);
    m_icon->setPixmap(IconPicture(type));

    const int height = m_text->y() + m_text->height() + (pointerOnTop ? 10 : 30);
    const int titleRight = m_title->x() + m_title->width();
    const int textRight = m_text->x() + m_text->width();
    const int width = (titleRight > textRight ? titleRight : textRight) + 10;
    resize(width, height);

    const int w = this->width();
    const int h = this->height();
    switch (position) {
        case blnArrowTopLeft:
            move(x - w + 20, y - h);
            break;
        case blnArrowTopRight:
            move(x - 20, y - h);
            break;
        case blnArrowBottomRight:
            move(x - 20, y - 2);
            break;
        case blnArrowBottomLeft:
            move(x - w + 20, y - 2);
            break;
    }

    m_shape = ShapeFor(position, w, h);
    setMask(m_shape.Region);
    show();

    if (duration > 0) {
        // QTimer counts in int milliseconds; longer times are as good as never.
        const long long milliseconds = static_cast<long long>(duration) * 1000;
        m_closeTimer->setInterval(static_cast<int>(std::min<long long>(milliseconds, INT_MAX)));
        m_closeTimer->start();
    }
}

TBalloonShape TBalloon::ShapeFor(TBalloonPosition position, int width, int height) {
    const int w = width;
    const int h = height;
    TBalloonShape shape;
    switch (position) {
        case blnArrowTopLeft:
            shape.Body = QRect(0, 0, w, h - kBodyEndAbovePointer);
            shape.Pointer = {QPoint(w - 40, h - 20), QPoint(w - 20, h), QPoint(w - 20, h - 20)};
            shape.Tip = shape.Pointer[1];
            break;
        case blnArrowTopRight:
            shape.Body = QRect(0, 0, w, h - kBodyEndAbovePointer);
            shape.Pointer = {QPoint(20, h - 20), QPoint(20, h), QPoint(40, h - 20)};
            shape.Tip = shape.Pointer[1];
            break;
        case blnArrowBottomRight:
            shape.Body = QRect(0, kBodyTopBelowPointer, w, h - kBodyTopBelowPointer);
            shape.Pointer = {QPoint(20, 2), QPoint(20, 22), QPoint(40, 22)};
            shape.Tip = shape.Pointer[0];
            break;
        case blnArrowBottomLeft:
            shape.Body = QRect(0, kBodyTopBelowPointer, w, h - kBodyTopBelowPointer);
            shape.Pointer = {QPoint(w - 20, 2), QPoint(w - 20, 22), QPoint(w - 40, 22)};
            shape.Tip = shape.Pointer[0];
            break;
    }
    const QPolygon triangle{QList<QPoint>(shape.Pointer.begin(), shape.Pointer.end())};
    shape.Region = RoundRectRegion(shape.Body, kCornerEllipse, kCornerEllipse) |
                   QRegion(triangle, Qt::WindingFill);
    return shape;
}

void TBalloon::Dismiss() {
    deleteLater();
}

void TBalloon::KeepOnTop() {
    raise();
}

void TBalloon::PaintFrame() {
    // A one-pixel line along the inside of the outline: the pixels of the
    // shape that have a neighbour outside it.
    const QRegion& region = m_shape.Region;
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) &
                          region.translated(0, 1) & region.translated(0, -1);
    QPainter painter(this);
    for (const QRect& rect : region - inner) painter.fillRect(rect, Qt::black);
}

void TBalloon::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    PaintFrame();
}

void TBalloon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnTop();
}

void TBalloon::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // A balloon stays in view until it is dismissed.
        showNormal();
        raise();
    } else if (event->type() == QEvent::ActivationChange) {
        KeepOnTop();
    }
    QWidget::changeEvent(event);
}

void TBalloon::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_clickStarted = true;
    event->accept();
}

void TBalloon::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release of the left button on the balloon.
    if (event->button() == Qt::LeftButton && m_clickStarted &&
        rect().contains(event->position().toPoint()))
        Dismiss();
    m_clickStarted = false;
    event->accept();
}
