#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvana {

namespace record {
class TodayBells;
}

// Today's bells, in a small window of its own opened from the main window: the time of each,
// which bell it was, and what came of it (rang; late; missed and why; failed and the line's
// fault; the emergency bell and the line test, named as such), oldest first. It shows a
// TodayBells list, which reads the record while this window is open and again after each bell.
//
// Keys: the list takes the focus when the window opens (the arrows walk its rows, a screen reader
// reads each row whole); Escape, or the close button, puts the window away.
class TodayWindow : public QWidget {
    Q_OBJECT
public:
    explicit TodayWindow(record::TodayBells& bells, QWidget* parent = nullptr);
    ~TodayWindow() override;

    // Shows the window and reads the record now; when it is open already, it comes to the front
    // and reads again.
    void open();
    // Puts it away (the list stops reading).
    void putAway();

    // ---- the controls (their objectNames are the member names with a capital)
    QLabel* dayLine = nullptr;   // "วันจันทร์ที่ 2 มี.ค. 2569"
    QTreeWidget* list = nullptr; // a row a bell: time, bell, what came of it
    QLabel* status = nullptr;    // reading; nothing yet; the rows counted; why it cannot be read
    QPushButton* closeButton = nullptr;

    // Column of each value in a row.
    enum Column { TimeColumn, WhatColumn, ResultColumn };

signals:
    // Put away, however (Escape, the close button, the window's own close).
    void putAwayDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showList();

    record::TodayBells& m_bells;
};

} // namespace orvana
