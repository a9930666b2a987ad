// TBalloon: a speech-balloon popup that points at a screen position, shows
// an icon, a bold title and a text, and goes away when clicked or when its
// time is up.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>

#include "balloon_types.h"

class QLabel;
class QTimer;

// The outline of a balloon in its own coordinates (W × H window).
struct TBalloonShape {
    // The rounded body; its right and bottom edges are exclusive, so
    // Body.x() + Body.width() and Body.y() + Body.height() are the window
    // coordinates where the body ends. Corners are 7 × 7 ellipses.
    QRect Body;
    // The pointer triangle's corners, in the order they are built.
    std::array<QPoint, 3> Pointer;
    // The pointer's tip (one of the corners); placement puts it on the
    // aimed-at screen point.
    QPoint Tip;
    // Body and pointer together: the window's shape.
    QRegion Region;
};

class TBalloon : public QWidget {
    Q_OBJECT

  public:
    // Builds an empty, hidden balloon that belongs to owner (which may be
    // null); AnchorToControl or Present fill, place and show it.
    explicit TBalloon(QWidget* owner = nullptr);

    // Aims at a point of control's rectangle (also when the control is
    // hidden), picks the side the balloon lies on from the pair, then
    // presents it there.
    void AnchorToControl(QWidget* control, TBalloonHoriz horizontal, TBalloonVert vertical,
                         const QString& title, const QString& text, TBalloonType type,
                         int duration);

    // Lays out, sizes and shapes the balloon, places it so that the
    // pointer's tip is at screen point (x, y), shows it without activating
    // it and, for a duration above 0 seconds, starts the close timer.
    void Present(int x, int y, const QString& title, const QString& text, TBalloonType type,
                 int duration, TBalloonPosition position);

    // The outline for a W × H balloon lying at position.
    static TBalloonShape ShapeFor(TBalloonPosition position, int width, int height);

    // What the last Present used.
    TBalloonPosition Position() const { return m_position; }
    const TBalloonShape& Shape() const { return m_shape; }

    QLabel* TitleLabel() const { return m_title; }
    QLabel* TextLabel() const { return m_text; }
    QLabel* Icon() const { return m_icon; }
    QTimer* CloseTimer() const { return m_closeTimer; }

  public slots:
    // Releases the balloon once the events already queued for it are handled.
    void Dismiss();
    // Brings the balloon to the front of the stay-on-top windows without
    // activating it.
    void KeepOnTop();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void PaintFrame();

    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_icon;
    QTimer* m_closeTimer;
    TBalloonPosition m_position = blnArrowTopLeft;
    TBalloonShape m_shape;
    bool m_clickStarted = false;
};
