#pragma once

#include "core/holidays/holidays.h"
#include "core/ports/settings_store.h"
#include "core/schedule/bell_times.h"
#include "core/schedule/period_table.h"
#include "core/schedule/schedule_report.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace orvana {

class SettingsStore;

// The live schedule. While the program runs, what rings is what this holds, not the store:
//  - the board texts are the periods' firing keys; only RenderBoard writes them (at start-up,
//    save and cancel), from the hours and minutes last read from the store; the board's days
//    (the days of the week each period rings on) are those last read, in the same read;
//  - the editor's rows (hour, minute, count, length of each period, and the shutdown time and
//    switch) hold what the editor shows, saved or not: the editor hands every edit over as it
//    happens, and the clock reads counts, lengths and the shutdown time from here when a time
//    comes; the shutdown time's days act at once, as its time does, and a period's days when
//    they are saved, as its time does.
// Only Load, SaveSchedule and CancelEdit touch the store. Every change made here is announced,
// with the values, so that a window on another thread can show it.
//
// A store that fails is told, never hidden: each of the three reports what went wrong (a save
// refused and why, a store that cannot be read, a damaged store copied aside, a days value that
// is no days, periods switched off: see ScheduleReport), and says whether the bell rings. A
// days value that is no days rings every day; the store is copied aside before a save
// replaces it, so that what was written by hand is not lost. The board only ever
// holds what the store really holds: a store that cannot be read rings nothing, and a refused
// save leaves the board as it was and the editor as the user left it, for a second try.
class Schedule : public QObject {
    Q_OBJECT
public:
    // One row of the editor. Hour and minute are the entry their list shows, or empty when the
    // text put in is none of the list's entries (a list shows nothing then).
    struct Row {
        QString hour;
        QString minute;
        QString count;
        QString length;
        Days days; // never empty
    };

    explicit Schedule(SettingsStore& store, QObject* parent = nullptr);

    // Row n: periods 1 .. 24, and kShutdownSlot for the shutdown time (no count or length).
    const Row& row(int n) const { return m_rows[size_t(n - 1)]; }
    bool shutdownSwitch() const { return m_shutdownSwitch; }
    const QString& boardText(int period) const { return m_board[size_t(period - 1)]; }
    bool boardInUse(int period) const { return m_inUse[size_t(period - 1)]; }
    // The days the board's bell time of `period` rings on (as last read from the store).
    Days boardDays(int period) const { return m_boardDays[size_t(period - 1)]; }
    // Whether the board has any bell time in use.
    bool anyBellTimeInUse() const;
    // Whether the bell rings by the schedule, as the last start, save or cancel left it.
    ScheduleState scheduleState() const { return m_scheduleState; }
    // The shutdown time as the clock compares it: hour, ":", minute, ":00".
    QString shutdownTimeText() const;
    // What the clock uses now, and the questions it answers (which bells ring at a second,
    // the next bell, the next shutdown): the board's texts, the editor's counts and lengths
    // (saved or not) and the shutdown time.
    BellTimes bellTimes() const;
    // Moves on with every change of what bellTimes() answers (an edit, the board, the switch,
    // a read of the store): the same revision, the same bell times.
    quint64 revision() const { return m_revision; }
    // The texts of the hours and minutes last read from the store (the board is made of them).
    // The days off last read from the store: on them no bell time rings.
    const Holidays& holidays() const { return m_holidays; }
    // The days off as the editor holds them, saved or not.
    const Holidays& editedHolidays() const { return m_editedHolidays; }
    const QString& storedHour(int n) const { return m_storedHour[size_t(n - 1)]; }
    const QString& storedMinute(int n) const { return m_storedMinute[size_t(n - 1)]; }

    // Start-up: the default schedule on the very first start, then everything read from the
    // store and the board rendered. A default schedule the store refused stays in the editor,
    // unsaved; the board, read from the store, then holds nothing.
    void Load();
    // Cleans the counts and lengths up, switches off every period whose count or length cannot
    // ring, stores the whole schedule in one durable step and reads it back, and renders the
    // board from what was read. A refused save changes neither the editor nor the board.
    void SaveSchedule();
    // Throws every unsaved edit away: the store read back and the board rendered.
    void CancelEdit();
    // The board from the stored hours and minutes; whether a period is in use is decided by
    // the hour its editor row shows.
    void RenderBoard();

    // Puts a text straight onto the board, as RenderBoard would (a board made by hand), with the
    // days its bell time rings on.
    void putBoardText(int period, const QString& text, bool inUse, Days days = Days::everyDay());

public slots:
    // Edits from the editor, taken silently. An hour or minute that is none of its list's
    // entries selects nothing, as a list would.
    void setHour(int n, const QString& text);
    void setMinute(int n, const QString& text);
    void setCount(int period, const QString& text);
    void setLength(int period, const QString& text);
    // The shutdown switch; switched off, the shutdown time shows "no" and cannot be picked.
    void setShutdownSwitch(bool on);
    // The days off as edited: stored by the next save, thrown away by a cancel.
    void setHolidays(const orvana::Holidays& holidays);
    // The days of period n, or of the shutdown time (kShutdownSlot). No day at all is not
    // taken: a time that should not come is switched off with its hour.
    void setDays(int n, orvana::Days days);

signals:
    void rowShown(int n, const QString& hour, const QString& minute, const QString& count, const QString& length);
    // The days of period n, or of the shutdown time, as the editor should show them.
    void daysShown(int n, orvana::Days days);
    // The days a board slot's bell time rings on, with the board (after boardSlotShown).
    void boardDaysShown(int period, orvana::Days days);
    void shutdownSwitchShown(bool on);
    void boardSlotShown(int period, const QString& text, bool inUse);
    // What a start, a save or a cancel found wrong with the store or did about it; an empty
    // report when a fault reported before no longer holds. Nothing when there is nothing new.
    void storeReported(const orvana::ScheduleReport& report);
    // Whether the bell rings by the schedule, after every start, save and cancel.
    void scheduleStateReported(orvana::ScheduleState state);
    // The days off the editor holds, at the start and whenever they are read again.
    void holidaysShown(const orvana::Holidays& holidays);
    // A save has stored the whole schedule (said last, after its report and state): for a
    // record of the schedule's changes. A save the store refused says only its report.
    void scheduleSaved(quint64 revision);

private:
    void readHours();
    void readMinutes();
    void readCounts();
    void readLengths();
    void readHolidays();
    void readDays();
    // "1" switches the shutdown on, anything else leaves it off; the time follows the switch.
    void putShutdownSwitch(const QString& stored);
    void applyShutdownCheckRule();
    void putHour(int n, const QString& text);
    void putMinute(int n, const QString& text);
    void putCount(int period, const QString& text);
    void putLength(int period, const QString& text);
    void putDays(int n, Days days);
    void announce(int n);
    void readAll();
    // The parts of a report that every read of the store has: why it could not be read, the
    // days values and the days off it could not read.
    ScheduleReport readReport(const StoreStatus& read) const;
    void report(const ScheduleReport& report);
    void reportScheduleState(const StoreStatus& read);

    SettingsStore& m_store;
    std::array<Row, kShutdownSlot> m_rows;
    bool m_shutdownSwitch = false;
    std::array<QString, kPeriods> m_board;
    std::array<bool, kPeriods> m_inUse {};
    std::array<QString, kShutdownSlot> m_storedHour;
    std::array<QString, kShutdownSlot> m_storedMinute;
    std::array<Days, kShutdownSlot> m_storedDays;
    std::array<Days, kPeriods> m_boardDays;
    QList<ScheduleReport::DaysNotRead> m_daysNotRead; // what the last read found in the days keys that is no days
    bool m_faultReported = false; // the last report told of a fault
    ScheduleState m_scheduleState = ScheduleState::NothingInUse;
    Holidays m_holidays;
    Holidays m_editedHolidays;
    QList<StoredHolidays::Fault> m_holidayFaults; // entries of the store that are no day off
    quint64 m_revision = 0;
};

} // namespace orvana
