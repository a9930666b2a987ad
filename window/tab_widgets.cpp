#include "window/tab_widgets.h"

#include <QIcon>
#include <algorithm>

namespace tavrin {

QToolButton* makeSpeedButton(QWidget* parent, const QRect& geometry, const QString& objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    // A click leaves the focus in the field the user was typing in; those
    // without a mouse still get to the button with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton* makeBrowseButton(QWidget* parent, const QRect& geometry, const QString& objectName,
                              const QString& accessibleName) {
    QToolButton* button = makeSpeedButton(parent, geometry, objectName);
    button->setText(QStringLiteral("..."));
    button->setAccessibleName(accessibleName);
    return button;
}

QToolButton* makePictureButton(QWidget* parent, const QRect& geometry, const QString& objectName,
                               const QString& picture, int pictureSize, const QString& tip) {
    QToolButton* button = makeSpeedButton(parent, geometry, objectName);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(pictureSize, pictureSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QPushButton* makePushButton(QWidget* parent, const QString& caption, const QRect& geometry,
                            const QString& objectName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    return button;
}

QLabel* makeHeading(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("headingLabel"));
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(21);
    label->setFont(font);
    // The design's width fits its caption in the design's own font; where
    // the system draws the font a pixel wider, the heading grows to the right
    // (nothing sits there) rather than clip its last letter.
    label->setGeometry(geometry.x(), geometry.y(),
                       std::max(geometry.width(), label->sizeHint().width()), geometry.height());
    return label;
}

}  // namespace tavrin
