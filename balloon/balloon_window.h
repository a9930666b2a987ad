// A speech-balloon popup that points at a screen position, shows an icon, a
// bold title and a text, and goes away when clicked or when its time is up.
#pragma once

#include <QString>
#include <QWidget>

#include "balloon/balloon_enums.h"
#include "balloon/balloon_shape.h"

class QLabel;
class QTimer;

namespace tavrin {

class BalloonWindow : public QWidget {
    Q_OBJECT

  public:
    // Builds an empty, hidden balloon; anchorToControl or present fill, place
    // and show it. The balloon is a window of the desktop, with no parent, so
    // that it stays when owner is minimised; it is destroyed with owner (when
    // given) all the same.
    explicit BalloonWindow(QWidget* owner = nullptr);

    // Aims at a point of control's rectangle (also when the control is
    // hidden), picks the side the balloon lies on from the pair, then
    // presents it there.
    void anchorToControl(QWidget* control, BalloonHorizontal horizontal, BalloonVertical vertical,
                         const QString& title, const QString& text, BalloonType type, int duration);

    // Lays out, sizes and shapes the balloon, places it so that the pointer's
    // tip is at screen point (x, y), shows it without activating it and, for
    // a duration above 0 seconds, starts the close timer. A balloon that would
    // be cut off the available area of the screen holding the point is moved
    // inside it, its pointer kept as near to the point as the body reaches.
    void present(int x, int y, const QString& title, const QString& text, BalloonType type,
                 int duration, BalloonPosition position);

    // What the last present used.
    BalloonPosition position() const { return m_position; }
    const BalloonShape& shape() const { return m_shape; }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QTimer* closeTimer() const { return m_closeTimer; }

  public slots:
    // Releases the balloon once the events already queued for it are handled.
    void dismiss();
    // Brings the balloon to the front of the stay-on-top windows without
    // activating it.
    void keepOnTop();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void paintFrame();

    QLabel* m_titleLabel;
    QLabel* m_textLabel;
    QLabel* m_iconLabel;
    QTimer* m_closeTimer;
    BalloonPosition m_position = BalloonPosition::ArrowTopLeft;
    BalloonShape m_shape;
    bool m_clickStarted = false;
};

}  // namespace tavrin
