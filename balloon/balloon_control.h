// TBalloonControl: keeps a balloon's settings with its owner window and pops
// a balloon up on request.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "balloon_types.h"

class TBalloon;

class TBalloonControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Text READ Text WRITE SetText)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(Balloon::TBalloonHoriz Horizontal READ Horizontal WRITE SetHorizontal)
    Q_PROPERTY(Balloon::TBalloonVert Vertical READ Vertical WRITE SetVertical)
    Q_PROPERTY(Balloon::TBalloonPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
    Q_PROPERTY(int PixelCoordinateX READ PixelCoordinateX WRITE SetPixelCoordinateX)
    Q_PROPERTY(int PixelCoordinateY READ PixelCoordinateY WRITE SetPixelCoordinateY)
    Q_PROPERTY(Balloon::TBalloonType BalloonType READ BalloonType WRITE SetBalloonType)

  public:
    // owner is normally the main window; the balloons popped up belong to it.
    explicit TBalloonControl(QObject* owner = nullptr);
    ~TBalloonControl() override;

    // The balloon's text, one entry per line.
    const QStringList& Text() const { return m_text; }
    void SetText(const QStringList& lines) { m_text = lines; }
    // The bold first line.
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // Seconds until a balloon closes by itself; 0 means never.
    int Duration() const { return m_duration; }
    void SetDuration(int seconds) { m_duration = seconds; }
    // Where the pointer aims across and along the control.
    TBalloonHoriz Horizontal() const { return m_horizontal; }
    void SetHorizontal(TBalloonHoriz horizontal) { m_horizontal = horizontal; }
    TBalloonVert Vertical() const { return m_vertical; }
    void SetVertical(TBalloonVert vertical) { m_vertical = vertical; }
    // Kept with the settings; PopUp works the side out from the aim.
    TBalloonPosition Position() const { return m_position; }
    void SetPosition(TBalloonPosition position) { m_position = position; }
    // The control the pointer aims at.
    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* control) { m_control = control; }
    // Kept with the settings; PopUp does not read them.
    int PixelCoordinateX() const { return m_pixelX; }
    void SetPixelCoordinateX(int x) { m_pixelX = x; }
    int PixelCoordinateY() const { return m_pixelY; }
    void SetPixelCoordinateY(int y) { m_pixelY = y; }
    // Which icon the balloon shows.
    TBalloonType BalloonType() const { return m_balloonType; }
    void SetBalloonType(TBalloonType type) { m_balloonType = type; }

    // Shows a new balloon aimed at Control; earlier balloons stay until they
    // are dismissed. The balloon belongs to the owner window and releases
    // itself. Returns null, showing nothing, while no control is set.
    TBalloon* PopUp();

    // The lines, each followed by CR LF, without leading and trailing blanks
    // and control characters: the text a balloon shows.
    static QString BalloonText(const QStringList& lines);

  private:
    QStringList m_text;
    QString m_title;
    int m_duration = 0;
    TBalloonHoriz m_horizontal = blnLeft;
    TBalloonVert m_vertical = blnTop;
    TBalloonPosition m_position = blnArrowTopLeft;
    QPointer<QWidget> m_control;
    int m_pixelX = 0;
    int m_pixelY = 0;
    TBalloonType m_balloonType = blnInfo;
};
