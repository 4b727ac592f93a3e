#pragma once

#include "core/holidays/holidays.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace orvana {

class Clock;

// The days off, edited: a small window of its own, opened from the schedule editor. It edits a
// copy of the list it is given and hands the whole list back when the user confirms (accepted)
// or drops it (cancelled); it never writes the store. Dates are shown and typed as Thai users
// read them (ThaiDate); an .ics calendar can be taken in and the list written out as one.
//
// Keys: Enter in a field adds the entry typed (or, with a row chosen, changes that row); Enter on
// the list takes the chosen row into the fields; Delete on the list removes the chosen row;
// Escape leaves without a change, as the cancel button does.
class HolidaysWindow : public QWidget {
    Q_OBJECT
public:
    // The files the user picks. The program asks with file dialogs; the tests answer instead.
    // An empty answer: the user changed their mind.
    struct FileChooser {
        std::function<QString(QWidget* parent, const QString& folder)> calendarToOpen;
        std::function<QString(QWidget* parent, const QString& suggested)> calendarToSave;
    };
    static FileChooser fileDialogs();

    // `clock` gives today (a calendar's past days are left out) and the time an exported file
    // is stamped with. A window of its own, with no parent: nothing modal to it (the file
    // dialogs) ever blocks the main window.
    explicit HolidaysWindow(const Clock& clock, QWidget* parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_files = std::move(chooser); }

    // Shows the window with `holidays` to edit. When it is open already it only comes to the
    // front: what the user has typed there stays.
    void open(const Holidays& holidays);
    // The list as it stands in the window.
    Holidays holidays() const { return Holidays::fromEntries(m_entries); }

    // ---- the controls (their objectNames are the member names with a capital)
    QTreeWidget* list = nullptr;         // the days off: dates, name
    QLineEdit* firstField = nullptr;     // the date, or the first day of a run
    QLineEdit* lastField = nullptr;      // the last day of a run; empty for a single day
    QLineEdit* nameField = nullptr;
    QLabel* firstProblem = nullptr;      // beside the fields: why a date was not taken
    QLabel* lastProblem = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* changeButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPlainTextEdit* report = nullptr;    // what the last action said: a refusal, an import, an export
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // How a day off is shown in the list: "17 ธ.ค. 2569", or "20 มี.ค. 2570 – 15 พ.ค. 2570".
    static QString datesText(const DayOff& entry);

public slots:
    bool addEntry();     // the fields as a new entry; false (and why, beside the fields) when refused
    bool changeEntry();  // the chosen row replaced by the fields
    void removeEntry();  // the chosen row
    void importCalendarFile();
    void exportCalendarFile();
    void confirm();      // accepted, with the list; what is still typed in the fields goes in first
    void cancel();

signals:
    void accepted(const orvana::Holidays& holidays);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<DayOff> entryFromFields();
    // Puts `entries` in the list (sorted, runs that overlap merged) unless they break a rule of
    // the list (a date out of range, more than Holidays::kMaxEntries): then the list stays as it
    // was, and the rule broken is returned, in Thai.
    // The list's keys go on from the entry that holds `near`.
    QString replaceEntries(const QList<DayOff>& entries, const QDate& near = {});
    void showEntries(const QDate& near = {});
    void chosenChanged(); // a row chosen: it goes into the fields
    void clearFields();
    void updateButtons();
    void say(const QString& text);
    void setProblem(QLineEdit* field, QLabel* label, const QString& problem);
    int chosenRow() const;
    void finish();

    const Clock& m_clock;
    FileChooser m_files;
    QList<DayOff> m_entries;
    int m_shownRow = -1;      // the row last put into the fields
    bool m_typed = false;     // the fields hold something the user typed and has not put in the list
    bool m_finished = true;   // accepted or cancelled already told for this showing
    QString m_folder;         // where the last calendar was taken from or written to
};

} // namespace orvana
