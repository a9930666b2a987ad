// The join list: file paths, one a row, with a horizontal scroll extent so
// that paths longer than the box scroll sideways.
#pragma once

#include <QListWidget>

namespace tavrin {

class FileListWidget : public QListWidget {
    Q_OBJECT
  public:
    explicit FileListWidget(int rowHeight, QWidget* parent = nullptr);
    // Every row is at least this wide, so the list scrolls that far.
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return m_extent; }
    int rowHeight() const { return m_rowHeight; }
    QStringList rows() const;
    void setRows(const QStringList& rows);

  signals:
    // The Delete key was pressed: the user wants the selected row removed.
    void removeRequested();
    // Alt+Up or Alt+Down: the user wants the selected row moved.
    void moveUpRequested();
    void moveDownRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_extent = 0;
    int m_rowHeight;
};

}  // namespace tavrin
