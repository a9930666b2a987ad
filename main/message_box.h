// The notice and the error box: the application title, the text wrapped at
// half the screen's width, one OK button, centred on the screen.
#pragma once

#include <QDialog>

class MessageBox : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { Notice, Error };
    MessageBox(Kind kind, const QString& text, QWidget* parent = nullptr);
};
