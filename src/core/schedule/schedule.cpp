#include "core/schedule/schedule.h"

#include "core/holidays/stored_holidays.h"
#include "core/ports/settings_store.h"
#include "core/schedule/field_number.h"
#include "core/schedule/normalise_field.h"
#include "core/schedule/stored_schedule.h"

#include <QDateTime>

#include <optional>

namespace orvana {

namespace {

// The default schedule and the record of the first start, in one durable write: a crash in
// the middle can never leave a store that counts as started but lacks part of its schedule.
QList<SettingsStore::Entry> firstStartEntries()
{
    QList<SettingsStore::Entry> entries;
    entries.append({ firstStartSection(), firstStartKey(), QDateTime::currentDateTime().toString(Qt::ISODate) });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::timeWrite(), Key::hour(n), defaultPeriod(n).hour });
    entries.append({ Section::timeWrite(), Key::hour(kShutdownSlot), defaultShutdownHour() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::timeWrite(), Key::minute(n), defaultPeriod(n).minute });
    entries.append({ Section::timeWrite(), Key::minute(kShutdownSlot), defaultShutdownMinute() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::number(), Key::count(n), defaultPeriod(n).count });
    entries.append({ Section::number(), Key::count(kShutdownSlot), defaultShutdownSwitch() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::sond(), Key::length(n), defaultPeriod(n).length });
    return entries;
}

// A whole number as stored: a value that does not fit 16 bits (only from a store changed by
// other means) is stored as 0; the same save has switched its period off.
QString wholeNumberText(const QString& field)
{
    return QString::number(fieldNumber(field).value_or(0));
}

// Whether a count or length can ring: its whole number must be 1 or more. The ring cycle would
// pop the window up for anything else and ring nothing.
std::optional<ScheduleReport::CannotRing> cannotRing(const QString& typed)
{
    if (const std::optional<CannotRingNumber> why = cannotRingNumber(typed))
        return ScheduleReport::CannotRing { typed, *why };
    return std::nullopt;
}

} // namespace

Schedule::Schedule(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    qRegisterMetaType<Holidays>();
    qRegisterMetaType<ScheduleReport>();
    qRegisterMetaType<ScheduleState>();
}

QString Schedule::shutdownTimeText() const
{
    return slotText(row(kShutdownSlot).hour, row(kShutdownSlot).minute);
}

BellTimes Schedule::bellTimes() const
{
    std::array<BellTimes::Period, kPeriods> periods;
    for (int p = 1; p <= kPeriods; ++p)
        periods[size_t(p - 1)] = { boardText(p), row(p).count, row(p).length, boardDays(p) };
    BellTimes times(periods, shutdownTimeText(), row(kShutdownSlot).days);
    times.setHolidays(m_holidays);
    return times;
}

// ---------------------------------------------------------------- start-up, save, cancel

void Schedule::Load()
{
    StoreStatus firstStart;
    // A store that cannot be read is not taken for a first start: it would be replaced.
    if (m_store.readStatus().ok() && !startRecorded(m_store) && !m_store.save(firstStartEntries()))
        firstStart = m_store.lastSaveStatus();
    readAll();
    // The shutdown time follows the switch from the start.
    applyShutdownCheckRule();
    // A default schedule the store refused is not lost: it waits in the editor to be saved.
    // The board was rendered from the store, so nothing rings that is not stored.
    if (!firstStart.ok()) {
        for (int n = 1; n <= kPeriods; ++n) {
            const DefaultPeriod d = defaultPeriod(n);
            setHour(n, d.hour);
            setMinute(n, d.minute);
            setCount(n, d.count);
            setLength(n, d.length);
        }
    }
    // A window that comes to a schedule already held is shown all of it.
    for (int n = 1; n <= kShutdownSlot; ++n) {
        announce(n);
        emit daysShown(n, row(n).days);
    }
    emit shutdownSwitchShown(m_shutdownSwitch);

    const StoreStatus read = m_store.readStatus();
    ScheduleReport told = readReport(read);
    if (read.ok())
        told.defaultNotSaved = firstStart;
    told.damagedCopy = m_store.takeDamagedCopy();
    report(told);
    reportScheduleState(read);
}

void Schedule::SaveSchedule()
{
    // What is stored is worked out on a copy of the editor's rows: should the store refuse it,
    // the editor keeps what the user typed, for a second try.
    std::array<Row, kShutdownSlot> rows = m_rows;
    QList<ScheduleReport::SwitchedOff> switchedOff;
    for (int p = 1; p <= kPeriods; ++p) {
        Row& row = rows[size_t(p - 1)];
        const std::optional<ScheduleReport::CannotRing> count = cannotRing(row.count);
        const std::optional<ScheduleReport::CannotRing> length = cannotRing(row.length);
        if (count || length) {
            // Only a period that was in use is told of; one already off stays off quietly.
            if (hourInUse(row.hour))
                switchedOff.append({ p, count, length });
            row.hour = noText();
        }
        // Every count and length becomes the plain text of its leading number.
        row.count = normaliseField(row.count);
        row.length = normaliseField(row.length);
    }

    // The whole schedule in one durable step: a failure part-way can never leave new hours
    // with old minutes, which would ring.
    QList<SettingsStore::Entry> entries;
    for (int n = 1; n <= kShutdownSlot; ++n)
        entries.append({ Section::timeWrite(), Key::hour(n), rows[size_t(n - 1)].hour });
    for (int n = 1; n <= kShutdownSlot; ++n)
        entries.append({ Section::timeWrite(), Key::minute(n), rows[size_t(n - 1)].minute });
    // Counts as whole numbers, and the shutdown switch.
    for (int p = 1; p <= kPeriods; ++p)
        entries.append({ Section::number(), Key::count(p), wholeNumberText(rows[size_t(p - 1)].count) });
    entries.append({ Section::number(), Key::count(kShutdownSlot),
                     m_shutdownSwitch ? QStringLiteral("1") : QStringLiteral("0") });
    // Lengths: periods 1 to 10 keep their text (a fraction stays), 11 to 24 are whole numbers.
    for (int p = 1; p <= kPeriods; ++p) {
        const QString& text = rows[size_t(p - 1)].length;
        entries.append({ Section::sond(), Key::length(p), p <= 10 ? text : wholeNumberText(text) });
    }
    // Days: only where they are not every day, or where the store holds the key already (a
    // store that never chose days keeps the keys and bytes it had).
    for (int n = 1; n <= kShutdownSlot; ++n) {
        const Days days = rows[size_t(n - 1)].days;
        if (!days.isEveryDay() || m_store.contains(Section::days(), Key::days(n)))
            entries.append({ Section::days(), Key::days(n), days.storeText() });
    }
    // The days off, in the same step.
    entries += holidayEntries(m_editedHolidays, m_store);
    if (!m_store.save(entries)) {
        ScheduleReport refused;
        refused.location = m_store.location();
        refused.notSaved = m_store.lastSaveStatus();
        if (refused.notSaved.ok())
            refused.notSaved.problem = StoreProblem::Failed; // a store that refused without saying why
        refused.bellStillRings = anyBellTimeInUse();
        report(refused);
        return;
    }

    // Read back, group by group, and shown: the editor and the board show what the store holds.
    // The switch read back is normally the state it already has; if the store disagrees, the
    // switch and the shutdown time follow the store.
    readAll();

    const StoreStatus read = m_store.readStatus();
    ScheduleReport told = readReport(read);
    told.damagedCopy = m_store.takeDamagedCopy();
    told.switchedOff = switchedOff;
    report(told);
    reportScheduleState(read);
    emit scheduleSaved(m_revision);
}

void Schedule::CancelEdit()
{
    // Stored texts go into the editor as they are; only the save cleans them up.
    readAll();
    const StoreStatus read = m_store.readStatus();
    report(readReport(read));
    reportScheduleState(read);
}

void Schedule::readAll()
{
    readHours();
    readMinutes();
    RenderBoard();
    readCounts();
    readLengths();
    // Last: a store that never chose days is read exactly as before, then found every day.
    readDays();
    readHolidays();
}

void Schedule::readHolidays()
{
    const StoredHolidays stored = readStoredHolidays(m_store);
    m_holidays = stored.holidays;
    ++m_revision; // what rings may have changed
    m_editedHolidays = stored.holidays;
    m_holidayFaults = stored.faults;
    if (!m_holidayFaults.isEmpty())
        m_store.keepCopyBeforeNextSave();
    emit holidaysShown(m_editedHolidays);
}

void Schedule::setHolidays(const Holidays& holidays)
{
    m_editedHolidays = holidays;
}

ScheduleReport Schedule::readReport(const StoreStatus& read) const
{
    ScheduleReport told;
    told.location = m_store.location();
    told.notRead = read;
    told.daysNotRead = m_daysNotRead;
    told.holidaysDropped = m_holidayFaults;
    return told;
}

void Schedule::report(const ScheduleReport& told)
{
    if (!told.isEmpty())
        emit storeReported(told);
    else if (m_faultReported)
        emit storeReported(told); // the fault reported before is over
    m_faultReported = told.isFault();
}

void Schedule::reportScheduleState(const StoreStatus& read)
{
    m_scheduleState = !read.ok()           ? ScheduleState::CannotBeRead
                      : anyBellTimeInUse() ? ScheduleState::Rings
                                           : ScheduleState::NothingInUse;
    emit scheduleStateReported(m_scheduleState);
}

bool Schedule::anyBellTimeInUse() const
{
    for (int p = 1; p <= kPeriods; ++p) {
        if (boardInUse(p))
            return true;
    }
    return false;
}

void Schedule::RenderBoard()
{
    // Texts: hour, ":", minute, ":00", as read from the store, nothing converted. Only the hour
    // the editor shows decides whether a period is in use.
    for (int p = 1; p <= kPeriods; ++p) {
        const bool inUse = hourInUse(row(p).hour);
        m_inUse[size_t(p - 1)] = inUse;
        m_board[size_t(p - 1)] = inUse ? slotText(storedHour(p), storedMinute(p)) : notInUseText();
    }
    ++m_revision;
    for (int p = 1; p <= kPeriods; ++p)
        emit boardSlotShown(p, boardText(p), boardInUse(p));
}

void Schedule::putBoardText(int period, const QString& text, bool inUse, Days days)
{
    m_board[size_t(period - 1)] = text;
    m_inUse[size_t(period - 1)] = inUse;
    m_boardDays[size_t(period - 1)] = days;
    ++m_revision;
    emit boardSlotShown(period, text, inUse);
    emit boardDaysShown(period, days);
}

// ---------------------------------------------------------------- reading the store back

void Schedule::readHours()
{
    for (int n = 1; n <= kShutdownSlot; ++n)
        m_storedHour[size_t(n - 1)] = m_store.get(Section::timeRead(), Key::hour(n));
    for (int n = 1; n <= kShutdownSlot; ++n)
        putHour(n, storedHour(n));
}

void Schedule::readMinutes()
{
    for (int n = 1; n <= kShutdownSlot; ++n)
        m_storedMinute[size_t(n - 1)] = m_store.get(Section::timeRead(), Key::minute(n));
    for (int n = 1; n <= kShutdownSlot; ++n)
        putMinute(n, storedMinute(n));
}

void Schedule::readCounts()
{
    QString counts[kShutdownSlot];
    for (int n = 1; n <= kShutdownSlot; ++n)
        counts[n - 1] = m_store.get(Section::number(), Key::count(n));
    for (int p = 1; p <= kPeriods; ++p)
        putCount(p, counts[p - 1]);
    putShutdownSwitch(counts[kShutdownSlot - 1]);
}

void Schedule::readDays()
{
    // A key never written, or empty, is every day; a value that is no days rings every day too,
    // and is told.
    m_daysNotRead.clear();
    for (int n = 1; n <= kShutdownSlot; ++n) {
        const QString stored = m_store.get(Section::days(), Key::days(n));
        const std::optional<Days> days = Days::fromStoreText(stored);
        if (!days)
            m_daysNotRead.append({ n, Key::days(n), stored });
        m_storedDays[size_t(n - 1)] = days.value_or(Days::everyDay());
    }
    for (int n = 1; n <= kShutdownSlot; ++n)
        putDays(n, m_storedDays[size_t(n - 1)]);
    // The board's days go with the board's times: both as just read.
    for (int p = 1; p <= kPeriods; ++p)
        m_boardDays[size_t(p - 1)] = m_storedDays[size_t(p - 1)];
    ++m_revision;
    for (int p = 1; p <= kPeriods; ++p)
        emit boardDaysShown(p, boardDays(p));
    if (!m_daysNotRead.isEmpty())
        m_store.keepCopyBeforeNextSave();
}

void Schedule::readLengths()
{
    QString lengths[kPeriods];
    for (int p = 1; p <= kPeriods; ++p)
        lengths[p - 1] = m_store.get(Section::sond(), Key::length(p));
    for (int p = 1; p <= kPeriods; ++p)
        putLength(p, lengths[p - 1]);
}

// ---------------------------------------------------------------- the shutdown switch

void Schedule::putShutdownSwitch(const QString& stored)
{
    // Whether or not the switch changes, the rule runs: the time has just been filled from the
    // store, and a switch that is off must not leave a shutdown time behind it (a store changed
    // by other means can hold a time with the switch off, or a switch neither "0" nor "1").
    const bool on = stored == QStringLiteral("1");
    if (m_shutdownSwitch != on) {
        m_shutdownSwitch = on;
        ++m_revision;
        emit shutdownSwitchShown(on);
    }
    applyShutdownCheckRule();
}

void Schedule::applyShutdownCheckRule()
{
    if (m_shutdownSwitch)
        return;
    putHour(kShutdownSlot, noText());
    putMinute(kShutdownSlot, noText());
}

void Schedule::setShutdownSwitch(bool on)
{
    if (m_shutdownSwitch == on)
        return;
    m_shutdownSwitch = on;
    ++m_revision;
    emit shutdownSwitchShown(on);
    applyShutdownCheckRule();
}

// ---------------------------------------------------------------- edits

// An edit is taken as it is, and not sent back to the editor it came from: on another thread,
// an echo could arrive after the user's next keystroke and undo it.
void Schedule::setHour(int n, const QString& text)
{
    static const QStringList entries = hourEntries();
    m_rows[size_t(n - 1)].hour = pickedEntry(entries, text);
    ++m_revision;
}

void Schedule::setMinute(int n, const QString& text)
{
    static const QStringList entries = minuteEntries();
    static const QStringList shutdownEntries = shutdownMinuteEntries();
    m_rows[size_t(n - 1)].minute = pickedEntry(n == kShutdownSlot ? shutdownEntries : entries, text);
    ++m_revision;
}

void Schedule::setCount(int period, const QString& text)
{
    m_rows[size_t(period - 1)].count = text;
    ++m_revision;
}

void Schedule::setLength(int period, const QString& text)
{
    m_rows[size_t(period - 1)].length = text;
    ++m_revision;
}

void Schedule::setDays(int n, Days days)
{
    if (days.isEmpty())
        return;
    m_rows[size_t(n - 1)].days = days;
    ++m_revision;
}

void Schedule::putDays(int n, Days days)
{
    if (row(n).days == days)
        return;
    m_rows[size_t(n - 1)].days = days;
    ++m_revision;
    emit daysShown(n, days);
}

void Schedule::putHour(int n, const QString& text)
{
    const QString before = row(n).hour;
    setHour(n, text);
    if (row(n).hour != before)
        announce(n);
}

void Schedule::putMinute(int n, const QString& text)
{
    const QString before = row(n).minute;
    setMinute(n, text);
    if (row(n).minute != before)
        announce(n);
}

void Schedule::putCount(int period, const QString& text)
{
    if (m_rows[size_t(period - 1)].count == text)
        return;
    m_rows[size_t(period - 1)].count = text;
    ++m_revision;
    announce(period);
}

void Schedule::putLength(int period, const QString& text)
{
    if (m_rows[size_t(period - 1)].length == text)
        return;
    m_rows[size_t(period - 1)].length = text;
    ++m_revision;
    announce(period);
}

void Schedule::announce(int n)
{
    const Row& r = row(n);
    emit rowShown(n, r.hour, r.minute, r.count, r.length);
}

} // namespace orvana
