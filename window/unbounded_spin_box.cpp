/*
 * A spin box over the whole 32-bit range whose text is its value: value parses the line edit,
 * falling back to 0, and setValue writes the number back. validate accepts any text, so typing is
 * filtered key by key instead. Arrow keys step by one, clamped to the 32-bit range, and a proxy
 * style sets the pace of held clicks.
 */
#include "window/unbounded_spin_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <algorithm>
#include <limits>

#include "ops/text/integer_text.h"

namespace tavrin {
namespace {

// A held arrow repeats after 400 ms, then every 100 ms.
class RepeatTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return 400;
        if (hint == SH_SpinBox_ClickAutoRepeatRate) return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Checks one typed character. Line breaks are refused; other control characters, ASCII digits,
// signs and the locale's decimal point are let through.
bool IsAcceptedCharacter(QChar c) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return false;
    // Backspace, Delete, the clipboard keys and the like.
    if (c.unicode() < 32 || c.unicode() == 0x7f) return true;
    if (c.isDigit() && c.unicode() < 128) return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
    return QString(c) == QLocale().decimalPoint();
}

}  // namespace

UnboundedSpinBox::UnboundedSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    auto* timing = new RepeatTimingStyle;
    // QWidget::setStyle does not take ownership, so the box parents the style to be deleted with
    // it.
    timing->setParent(this);
    setStyle(timing);
    // Without acceleration, holding a step button keeps stepping by one.
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setValue(0);
}

std::int32_t UnboundedSpinBox::value() const {
    // Text that is empty, a lone sign, or outside the 32-bit range reads as 0.
    return ParseInt32(lineEdit()->text().toStdString()).value_or(0);
}

void UnboundedSpinBox::setValue(std::int32_t value) {
    lineEdit()->setText(QString::number(value));
}

void UnboundedSpinBox::stepBy(int steps) {
    // Widened to 64 bits so that the largest 32-bit value plus 1 does not overflow; the clamp then
    // brings it back to the maximum.
    const std::int64_t next = std::int64_t{value()} + steps;
    setValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        next, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
    // With the text selected, the next digit typed replaces the number.
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled UnboundedSpinBox::stepEnabled() const {
    // Both directions stay enabled at all times; the clamp in stepBy keeps the ends.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State UnboundedSpinBox::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void UnboundedSpinBox::fixup(QString&) const {}

void UnboundedSpinBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            stepBy(1);
            event->accept();
            return;
        case Qt::Key_Down:
            stepBy(-1);
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->accept();  // the field steps by arrows only
            return;
        case Qt::Key_Return:
        // Enter is consumed with a beep instead of being handled by the box.
        case Qt::Key_Enter:
            QApplication::beep();
            event->accept();
            return;
        default:
            break;
    }
    const QString text = event->text();
    // Presses with Control held, such as the clipboard shortcuts, skip the character check.
    const bool typesText = !text.isEmpty() && !(event->modifiers() & Qt::ControlModifier);
    // One refused character rejects the whole key press.
    if (typesText && !std::all_of(text.begin(), text.end(), IsAcceptedCharacter)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

}  // namespace tavrin
