// A number field with up and down arrows and no bounds. Its value is its
// text read as a signed 32-bit number, 0 when the text is not one.
#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

namespace tavrin {

class UnboundedSpinBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit UnboundedSpinBox(QWidget* parent = nullptr);

    std::int32_t value() const;
    void setValue(std::int32_t value);

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;
    // Any text may stand in the field (a paste is not filtered); typing is.
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavrin
