/*
 * Builds a menu of the named sizes for a line edit and wires two ways to open it: an arrow action
 * drawn inside the field's right end, and an event filter that catches Alt+Down on the field.
 * Choosing an item emits sizeChosen with that item's byte count; the menu itself writes nothing
 * into the field.
 */
#include "window/named_size_menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include "ops/text/named_sizes.h"

namespace tavrin {
namespace {

// The style's own down arrow, as a combo box shows it, in the field's text colour.
QIcon arrowIcon(const QWidget* field) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(field);
    option.rect = pixmap.rect();
    // The style paints arrows in ButtonText, so that role takes the field's Text colour.
    option.palette.setColor(QPalette::ButtonText, field->palette().color(QPalette::Text));
    field->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, field);
    return QIcon(pixmap);
}

}  // namespace

NamedSizeMenu::NamedSizeMenu(QLineEdit* field) : QMenu(field), m_field(field) {
    setObjectName(QStringLiteral("namedSizeMenu"));
    for (const NamedSize& size : NamedSizes()) {
        QAction* item = addAction(QString::fromUtf8(size.name.data(), qsizetype(size.name.size())) +
                                  QStringLiteral(": ") +
                                  QString::fromUtf8(size.what.data(), qsizetype(size.what.size())));
        // Copied out so each item's lambda keeps its own byte count after the loop moves on.
        const qint64 bytes = size.bytes;
        connect(item, &QAction::triggered, this, [this, bytes] { emit sizeChosen(bytes); });
    }
    auto* opener = new QAction(arrowIcon(field), QStringLiteral("Named sizes"), field);
    opener->setObjectName(QStringLiteral("namedSizesAction"));
    opener->setToolTip(QStringLiteral("Named sizes (Alt+Down)"));
    field->addAction(opener, QLineEdit::TrailingPosition);
    connect(opener, &QAction::triggered, this, &NamedSizeMenu::popUp);
    // Alt+Down opens it, as it opens a combo box's list.
    field->installEventFilter(this);
}

bool NamedSizeMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Alt, so Ctrl+Alt+Down or Shift+Alt+Down falls through to
        // the field.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            popUp();
            return true;
        }
    }
    return QMenu::eventFilter(watched, event);
}

void NamedSizeMenu::popUp() {
    popup(m_field->mapToGlobal(m_field->rect().bottomLeft()));
}

}  // namespace tavrin
