// An edit box with its caption label above it. The label is the edit's
// buddy, so its accelerator focuses the edit and screen readers announce it.
#pragma once

#include <QLabel>
#include <QLineEdit>

class LabeledEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Places the edit at the given rectangle (relative to parent) and the
    // label three pixels above it.
    LabeledEdit(const QString& caption, const QRect& geometry, QWidget* parent);
    QLabel* EditLabel() const { return label_; }

  private:
    QLabel* label_;
};
