// Keeps a balloon's settings with its owner window and pops a balloon up on
// request.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "balloon/balloon_enums.h"

namespace tavrin {

class BalloonWindow;

class BalloonControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList text READ text WRITE setText)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int duration READ duration WRITE setDuration)
    Q_PROPERTY(tavrin::BalloonHorizontal horizontal READ horizontal WRITE setHorizontal)
    Q_PROPERTY(tavrin::BalloonVertical vertical READ vertical WRITE setVertical)
    Q_PROPERTY(tavrin::BalloonPosition position READ position WRITE setPosition)
    Q_PROPERTY(QWidget* control READ control WRITE setControl)
    Q_PROPERTY(int pixelCoordinateX READ pixelCoordinateX WRITE setPixelCoordinateX)
    Q_PROPERTY(int pixelCoordinateY READ pixelCoordinateY WRITE setPixelCoordinateY)
    Q_PROPERTY(tavrin::BalloonType balloonType READ balloonType WRITE setBalloonType)

  public:
    // owner is normally the main window; the balloons popped up go with it.
    explicit BalloonControl(QWidget* owner);
    ~BalloonControl() override;

    // The balloon's text, one entry per line.
    const QStringList& text() const { return m_text; }
    void setText(const QStringList& lines) { m_text = lines; }
    // The bold first line.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Seconds until a balloon closes by itself; 0 means never.
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }
    // Where the pointer aims across and along the control.
    BalloonHorizontal horizontal() const { return m_horizontal; }
    void setHorizontal(BalloonHorizontal horizontal) { m_horizontal = horizontal; }
    BalloonVertical vertical() const { return m_vertical; }
    void setVertical(BalloonVertical vertical) { m_vertical = vertical; }
    // Kept with the settings; popUp works the side out from the aim.
    BalloonPosition position() const { return m_position; }
    void setPosition(BalloonPosition position) { m_position = position; }
    // The control the pointer aims at.
    QWidget* control() const { return m_control; }
    void setControl(QWidget* control) { m_control = control; }
    // Kept with the settings; popUp does not read them.
    int pixelCoordinateX() const { return m_pixelX; }
    void setPixelCoordinateX(int x) { m_pixelX = x; }
    int pixelCoordinateY() const { return m_pixelY; }
    void setPixelCoordinateY(int y) { m_pixelY = y; }
    // Which icon the balloon shows.
    BalloonType balloonType() const { return m_balloonType; }
    void setBalloonType(BalloonType type) { m_balloonType = type; }

    // Shows a new balloon aimed at control; earlier balloons stay until they
    // are dismissed. The balloon goes with the owner window, if it has not
    // gone before. Returns null, showing nothing, while no control is set.
    BalloonWindow* popUp();

    // Dismisses every balloon popped up here that is still showing.
    void dismissAll();

    // The lines, each followed by CR LF, without leading and trailing blanks
    // and control characters: the text a balloon shows.
    static QString balloonText(const QStringList& lines);

  private:
    QStringList m_text;
    QString m_title;
    int m_duration = 0;
    BalloonHorizontal m_horizontal = BalloonHorizontal::Left;
    BalloonVertical m_vertical = BalloonVertical::Top;
    BalloonPosition m_position = BalloonPosition::ArrowTopLeft;
    QPointer<QWidget> m_control;
    int m_pixelX = 0;
    int m_pixelY = 0;
    BalloonType m_balloonType = BalloonType::Info;
    // What popUp showed; entries turn null as the balloons go.
    QList<QPointer<BalloonWindow>> m_balloons;
};

}  // namespace tavrin
