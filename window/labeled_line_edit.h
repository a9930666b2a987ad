// A line edit with its caption above it. The caption is the edit's buddy,
// so its accelerator focuses the edit and screen readers announce it.
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace tavrin {

class LabeledLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Places the edit at the given rectangle (relative to parent) and the
    // caption three pixels above it.
    LabeledLineEdit(const QString& caption, const QRect& geometry, QWidget* parent);
    QLabel* label() const { return m_label; }

  private:
    QLabel* m_label;
};

}  // namespace tavrin
