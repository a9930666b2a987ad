/*
 * Gives the join list rows of fixed height, widened to the horizontal extent by a private
 * delegate. Delete and Alt+Up/Down become signals instead of the list's default key handling.
 * setHorizontalExtent lays the items out again only when the width changes, so the rows pick up
 * the new sizeHint.
 */
#include "window/file_list_widget.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace tavrin {
namespace {

class FileRowDelegate : public QStyledItemDelegate {
  public:
    // m_list is the list that also parents this delegate, so it outlives it.
    explicit FileRowDelegate(FileListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every row is at least as wide as the extent: that is what scrolls.
        return {std::max(size.width(), m_list->horizontalExtent()), m_list->rowHeight()};
    }

  private:
    FileListWidget* m_list;
};

}  // namespace

FileListWidget::FileListWidget(int rowHeight, QWidget* parent)
    : QListWidget(parent), m_rowHeight(rowHeight) {
    setItemDelegate(new FileRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Uniform item sizes match the delegate, which gives every row the same height.
    setUniformItemSizes(true);
}

void FileListWidget::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Delete)) {
        // Delete is consumed here; the list itself removes nothing and leaves that to the signal's
        // receiver.
        emit removeRequested();
        event->accept();
        return;
    }
    // Alt alone (a keypad's flag aside): Alt+Shift+Up and the like stay the
    // list's own.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        if (event->key() == Qt::Key_Up) {
            emit moveUpRequested();
        } else {
            emit moveDownRequested();
        }
        event->accept();
        return;
    }
    // Other keys, including plain Up and Down, keep the list's own behaviour.
    QListWidget::keyPressEvent(event);
}

void FileListWidget::setHorizontalExtent(int pixels) {
    if (pixels == m_extent) return;
    m_extent = pixels;
    // doItemsLayout asks the delegate for size hints again, so the rows widen to the new extent.
    doItemsLayout();
}

QStringList FileListWidget::rows() const {
    QStringList rows;
    for (int i = 0; i < count(); ++i) rows << item(i)->text();
    return rows;
}

void FileListWidget::setRows(const QStringList& rows) {
    // Replaces every row; clear deletes the old items first.
    clear();
    addItems(rows);
}

}  // namespace tavrin
