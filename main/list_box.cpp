/*
 * Gives a QListWidget a horizontal extent. The extent is stored in ListBox and read by a friend
 * row delegate, which makes every row at least that wide and exactly rowHeight tall, so the view's
 * content, and with it the horizontal scroll range, grows to the extent.
 */
#include "list_box.h"

#include <QStyledItemDelegate>

class ListBoxRowDelegate : public QStyledItemDelegate {
  public:
    explicit ListBoxRowDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every row is at least as wide as the extent: that is what scrolls.
        return {std::max(size.width(), list_->extent_), list_->rowHeight_};
    }

  private:
    ListBox* list_;
};

ListBox::ListBox(int rowHeight, QWidget* parent) : QListWidget(parent), rowHeight_(rowHeight) {
    setItemDelegate(new ListBoxRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
}

void ListBox::SetHorizontalExtent(int pixels) {
    if (pixels == extent_) return;
    extent_ = pixels;
    // Lays out the rows again so the delegate's new widths take effect.
    doItemsLayout();
}

QStringList ListBox::Rows() const {
    QStringList rows;
    for (int i = 0; i < count(); ++i) rows << item(i)->text();
    return rows;
}

void ListBox::SetRows(const QStringList& rows) {
    clear();
    addItems(rows);
}
