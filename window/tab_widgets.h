// Widget makers shared by the tabs, in the window's design look.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QToolButton>

namespace tavrin {

// A button that takes no keyboard focus when clicked; the Tab key reaches it.
QToolButton* makeSpeedButton(QWidget* parent, const QRect& geometry, const QString& objectName);
// A "..." button that opens a picker; name is what a screen reader says.
QToolButton* makeBrowseButton(QWidget* parent, const QRect& geometry, const QString& objectName,
                              const QString& accessibleName);
// A speed button showing a square picture of the given size.
QToolButton* makePictureButton(QWidget* parent, const QRect& geometry, const QString& objectName,
                               const QString& picture, int pictureSize, const QString& tip);
QPushButton* makePushButton(QWidget* parent, const QString& caption, const QRect& geometry,
                            const QString& objectName);
// The large heading of a split tab ("Binary", "Text File").
QLabel* makeHeading(QWidget* parent, const QString& caption, const QRect& geometry);

}  // namespace tavrin
