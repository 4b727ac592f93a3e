#pragma once

#include "core/schedule/days.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvana {

class DaysChooser;

// The days of the week of one time in the schedule editor, in the narrow place a row leaves
// for them: its days at a glance ("ทุกวัน", "จ-ศ", "จ พ ศ", Texts::daysShort), in a face made
// smaller where they would not fit, and in full under the pointer and for a screen reader.
// A click, Space, Enter or the down arrow opens the chooser: the seven days to tick.
class DaysButton : public QAbstractButton {
    Q_OBJECT
public:
    // `whose`: whose days they are, as the screen reader names them ("ช่วงที่ 3").
    DaysButton(QWidget* parent, const QString& name, const QString& whose);

    Days days() const { return m_days; }
    // What the schedule holds, shown without being reported as an edit.
    void showDays(Days days);
    // The user's choice: shown and reported (daysEdited). No day at all is not taken.
    void chooseDays(Days days);

    // Opens the chooser under the button, its first ticked day in focus.
    void openChooser();
    DaysChooser* chooser() const { return m_chooser; }

    // The text shown, and the face it is drawn in (made smaller to fit the button).
    QString shownText() const;
    QFont shownFont() const;

signals:
    void daysEdited(orvana::Days days);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    void present();
    QString compactText() const;
    Days m_days;
    QString m_whose;
    DaysChooser* m_chooser = nullptr;
};

// The seven days of one time, to tick, in a small pop-up list under its button; with two
// shortcuts, every day and Monday to Friday. Each change goes to the button at once. Unticking
// the last day is refused, and the list says why. Escape or Enter closes it.
class DaysChooser : public QFrame {
    Q_OBJECT
public:
    DaysChooser(DaysButton* button, const QString& whose);

    void showDays(Days days);
    QCheckBox* dayBox(int dayOfWeek) const { return m_boxes[size_t(dayOfWeek - 1)]; }
    QPushButton* everyDayButton() const { return m_everyDay; }
    QPushButton* mondayToFridayButton() const { return m_mondayToFriday; }
    QLabel* refusal() const { return m_refusal; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dayToggled(int dayOfWeek, bool on);
    DaysButton* m_button;
    std::array<QCheckBox*, 7> m_boxes {};
    QPushButton* m_everyDay = nullptr;
    QPushButton* m_mondayToFriday = nullptr;
    QLabel* m_refusal = nullptr;
};

} // namespace orvana
