// A list of text rows that can be given a horizontal scroll extent, so that
// rows longer than the box scroll sideways.
#pragma once

#include <QListWidget>

class ListBox : public QListWidget {
    Q_OBJECT
  public:
    ListBox(int rowHeight, QWidget* parent = nullptr);
    void SetHorizontalExtent(int pixels);
    int HorizontalExtent() const { return extent_; }
    QStringList Rows() const;
    void SetRows(const QStringList& rows);

  private:
    int extent_ = 0;
    int rowHeight_;
    friend class ListBoxRowDelegate;
};
