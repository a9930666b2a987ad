// The notice and the error box: the application title, the text wrapped at
// half the screen's width, one OK button, centred on the screen. A question
// has Yes and No instead, No the default: accepted means Yes.
#pragma once

#include <QDialog>

namespace tavrin {

class MessageBox : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { Notice, Error, Question };
    // The text is shown, copied and read out exactly as given; a word too
    // long for a line (a path, say) is broken in the display only.
    MessageBox(Kind kind, const QString& text, QWidget* parent = nullptr);
};

}  // namespace tavrin
