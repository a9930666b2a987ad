/*
 * Builds the edit with its caption, a sibling label on the same parent, placed above it.
 */
#include "window/labeled_line_edit.h"

namespace tavrin {
namespace {
constexpr int kLabelSpacing = 3;
}

LabeledLineEdit::LabeledLineEdit(const QString& caption, const QRect& geometry, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(caption, parent)) {
    setGeometry(geometry);
    m_label->setBuddy(this);
    m_label->adjustSize();
    // A 13-pixel label over an edit at y 100 gets its top at 84.
    m_label->move(geometry.left(), geometry.top() - m_label->height() - kLabelSpacing);
    setAccessibleName(m_label->text().remove('&'));
}

}  // namespace tavrin
