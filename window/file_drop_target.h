// Makes a widget take files dropped on it from a file manager: only local
// files count, folders are ignored, and a drop with no file is refused.
#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

namespace tavrin {

class FileDropTarget : public QObject {
    Q_OBJECT
  public:
    // Watches target (for a list or other scroll area, pass its viewport).
    explicit FileDropTarget(QWidget* target);

    // The local files among the URLs, in their order; folders left out.
    static QStringList localFiles(const QList<QUrl>& urls);

  signals:
    void filesDropped(const QStringList& files);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tavrin
