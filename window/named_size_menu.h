// The named sizes (a FAT32 stick, a CD, a DVD, a mail) offered on a size
// field: a small arrow inside the field's right end, or Alt+Down in the
// field, opens a menu of them. The field and everything around it stay
// where they are.
#pragma once

#include <QLineEdit>
#include <QMenu>

namespace tavrin {

class NamedSizeMenu : public QMenu {
    Q_OBJECT
  public:
    // Puts the arrow into the field; the menu belongs to the field.
    explicit NamedSizeMenu(QLineEdit* field);

    // Opens the menu under the field, without waiting for a choice.
    void popUp();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // One of the named sizes was chosen, in bytes.
    void sizeChosen(qint64 bytes);

  private:
    QLineEdit* m_field;
};

}  // namespace tavrin
