/*
 * Places the edit at its rectangle and the caption just above it, and gives the edit the caption,
 * without '&', as its accessible name.
 */
#include "labeled_edit.h"

namespace {
constexpr int kLabelSpacing = 3;
}

LabeledEdit::LabeledEdit(const QString& caption, const QRect& geometry, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
    setGeometry(geometry);
    label_->setBuddy(this);
    label_->adjustSize();
    label_->move(geometry.left(), geometry.top() - label_->height() - kLabelSpacing);
    setAccessibleName(label_->text().remove('&'));
}
