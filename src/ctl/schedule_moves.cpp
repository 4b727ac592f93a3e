/*
 * Carries a schedule between stores in two halves: one turns a store into editor rows plus a list
 * of refusals, the other puts such rows into a Schedule built over the target store and lets it
 * save. The saving half does not look at the refusals, so its caller must have found the list
 * empty.
 */
#include "ctl/schedule_moves.h"
#include "texts/thai_date.h"
#include "texts/store_notice.h"

#include "ctl/ctl_texts.h"

#include "core/holidays/stored_holidays.h"
#include "core/schedule/period_table.h"
#include "core/schedule/schedule.h"
#include "core/schedule/stored_schedule.h"
#include "service/schedule_call.h"

namespace orvana::ctl {

namespace {

// The store a save writes into, with entries of its own added to the same one durable step.
class AddingStore final : public SettingsStore {
public:
    AddingStore(SettingsStore& inner, QList<Entry> extra) : m_inner(inner), m_extra(std::move(extra)) {}
    QString get(const QString& section, const QString& key) override { return m_inner.get(section, key); }
    bool contains(const QString& section, const QString& key) override { return m_inner.contains(section, key); }
    QStringList keys(const QString& section) override { return m_inner.keys(section); }
    // Schedule entries and extra ones go to the inner store in one call, so neither can be written
    // by a call that lacks the other.
    bool save(const QList<Entry>& entries) override { return m_inner.save(entries + m_extra); }
    using SettingsStore::save;
    StoreStatus lastSaveStatus() const override { return m_inner.lastSaveStatus(); }
    StoreStatus readStatus() override { return m_inner.readStatus(); }
    QString location() const override { return m_inner.location(); }
    QString takeDamagedCopy() override { return m_inner.takeDamagedCopy(); }
    void keepCopyBeforeNextSave() override { m_inner.keepCopyBeforeNextSave(); }

private:
    // Held by reference: the inner store must outlive this object.
    SettingsStore& m_inner;
    QList<Entry> m_extra;
};

} // namespace

MovedSchedule readMovable(SettingsStore& store, const StoreDamage& damage)
{
    static const QStringList hours = hourEntries();
    static const QStringList minutes = minuteEntries();
    static const QStringList shutdownMinutes = shutdownMinuteEntries();
    MovedSchedule moved;
    const StoredSchedule stored = readStoredSchedule(store);
    if (!stored.read.ok()) {
        moved.refusals << ctl::Texts::storeCannotBeRead(store.location(), stored.read.systemText);
        return moved;
    }
    // A store without a schedule still reads well, as the defaults of a first start; returning
    // here keeps those from passing as somebody's own schedule.
    if (stored.startPending) {
        moved.refusals << ctl::Texts::noScheduleStored(store.location());
        return moved;
    }
    for (qsizetype i = 0; i < damage.lineNumbers.size(); ++i)
        moved.refusals << ctl::Texts::badLine(damage.lineNumbers[i], damage.lines.value(i));
    if (damage.notText)
        moved.refusals << ctl::Texts::notText();
    for (const StoredFault& f : stored.faults)
        if (f.kind != StoredFault::Kind::Count && f.kind != StoredFault::Kind::Length)
            moved.refusals << ctl::Texts::fault(f);
    const StoredHolidays days = readStoredHolidays(store);
    for (const StoredHolidays::Fault& f : days.faults)
        moved.refusals << ctl::Texts::holidayFault(f.key, orvana::Texts::storedHolidayProblem(f.value, f.problem));

    for (int p = 1; p <= kPeriods; ++p) {
        // Counts and lengths travel as raw text, so one that is too long is refused although a
        // merely wrong one is not. Exactly kMaxFieldText characters still pass.
        const StoredSchedule::Row& row = stored.row(p);
        for (const QString& text : { row.count, row.length })
            if (text.size() > kMaxFieldText)
                moved.refusals << ctl::Texts::fieldTooLong(p, text, kMaxFieldText);
        moved.periods.append({ pickedEntry(hours, row.hour), pickedEntry(minutes, row.minute), row.count, row.length,
                               row.days.bits() });
    }
    const StoredSchedule::Row& shutdown = stored.row(kShutdownSlot);
    moved.shutdown = { pickedEntry(hours, shutdown.hour), pickedEntry(shutdownMinutes, shutdown.minute),
                       stored.shutdownSwitch, shutdown.days.bits() };
    moved.holidays = days.holidays;
    // The port travels beside the rows: saveMoved does not write it, so a caller that wants it in
    // the target passes it in extra.
    moved.port = store.get(QStringLiteral("Orvana"), QStringLiteral("Port")).trimmed();
    return moved;
}

MoveOutcome saveMoved(SettingsStore& target, const MovedSchedule& moved, const QList<SettingsStore::Entry>& extra)
{
    AddingStore store(target, extra);
    Schedule schedule(store);
    MoveOutcome outcome;
    // Connected before the rows go in, so reports raised while filling are caught too. Sender and
    // receiver are one object in this thread, so the lambda runs at once and the notices are
    // complete on return.
    QObject::connect(&schedule, &Schedule::storeReported, &schedule, [&](const ScheduleReport& report) {
        const QString text = orvana::Texts::storeNotice(report);
        if (!text.isEmpty())
            outcome.notices << text;
    });
    putIntoSchedule(schedule, moved.periods, moved.shutdown, moved.holidays);
    schedule.SaveSchedule();
    outcome.status = target.lastSaveStatus();
    outcome.saved = outcome.status.ok();
    return outcome;
}

} // namespace orvana::ctl
