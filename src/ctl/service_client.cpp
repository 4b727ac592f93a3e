/*
 * Answers the tool's commands through the bell service on the system bus. Commands that are one
 * bus request of their own (a press, the countdown, the record, a shutdown) are sent straight
 * away; the others first fetch the service's state and are answered from that copy. A bus failure
 * becomes an Answer that already holds the exit status. The fetched schedule is put into a memory
 * store, so the functions that print a user's store print it too. The fetched revision goes back
 * with an import, so the state must be read first.
 */
#include "ctl/service_client.h"

#include "ctl/answers.h"
#include "ctl/ctl_texts.h"
#include "ctl/holidays_answer.h"
#include "ctl/machine_switch.h"
#include "ctl/record_answer.h"
#include "ctl/say.h"
#include "ctl/schedule_moves.h"

#include "core/schedule/stored_schedule.h"
#include "service/bell_bus.h"
#include "service/schedule_call.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>

namespace orvana::ctl {

using namespace Status;

namespace {

// The limit for calls that do not invite a password prompt; the tool blocks while it waits.
constexpr int kCallTimeoutMs = 30'000;
// An administrator's password typed at a polkit agent takes its time.
constexpr int kChangeTimeoutMs = 5 * 60 * 1000;
// A held press is renewed this often: well within the 3 s it lives without renewal.
constexpr int kRenewEveryMs = 1000;

// One call's outcome: its reply's arguments, or the status and the words of its failure.
struct Answer {
    QList<QVariant> values;
    // Starts as success, so each failure path has to set it: ok() looks at neither the error name
    // nor the text.
    int status = kAnswered;
    QString error; // the error's name
    QString text;  // what it said
    bool ok() const { return status == kAnswered; }
};

// Turns a D-Bus error name into an exit status by exact match: AccessDenied gives 77, InvalidArgs
// 65, NoReply falls through to 69. A new service error has to be entered here, or it is told as a
// service that is not running.
int statusOfError(const QString& name)
{
    using namespace bus;
    if (name == Error::notAuthorized() || name == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")
        || name == QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return kNotAllowed;
    if (name == Error::malformed() || name == Error::noCountdown() || name == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")
        || name == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
        return kBadInput;
    if (name == Error::outOfDate() || name == Error::busy())
        return kNotNow;
    if (name == Error::notSaved())
        return kNotSaved;
    if (name == Error::unreadable())
        return kUnreadable;
    // No such name on the bus, no reply, no bus at all, a press the service no longer knows.
    return kUnavailable;
}

// Makes one blocking call. `changes` does two things at once: it lets the bus ask for
// authorization and lengthens the wait from 30 s to 5 minutes, so a call that only reads but may
// need a password sets it too.
Answer call(const QString& method, const QList<QVariant>& arguments = {}, bool changes = false)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a connection nothing is sent; the failure gets a D-Bus error name as well, so
    // callers handle it like one that came from the bus.
    if (!bus.isConnected())
        return { {}, kUnavailable, QStringLiteral("org.freedesktop.DBus.Error.NoServer"), bus.lastError().message() };
    QDBusMessage message = QDBusMessage::createMethodCall(bus::serviceName(), bus::objectPath(), bus::interfaceName(), method);
    message.setArguments(arguments);
    // A change may need an administrator's password, where a polkit agent can ask for it.
    message.setInteractiveAuthorizationAllowed(changes);
    const QDBusMessage reply = bus.call(message, QDBus::Block, changes ? kChangeTimeoutMs : kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return { reply.arguments(), kAnswered, {}, {} };
    return { {}, statusOfError(reply.errorName()), reply.errorName(), reply.errorMessage() };
}

// Says why a call failed, in the tool's words, and gives its status.
int failed(const Answer& answer)
{
    switch (answer.status) {
    case kUnavailable:
        tell({ Texts::serviceNotRunning(answer.text) });
        break;
    case kNotAllowed:
        tell({ Texts::notAllowed(answer.text) });
        break;
    // The remaining statuses share one sentence; the service's own text, passed along, tells them
    // apart.
    default:
        tell({ Texts::serviceRefused(answer.text) });
        break;
    }
    return answer.status;
}

// The reply to GetState: the whole map, with the schedule rows and the revision also decoded out
// of it. The revision belongs to exactly these rows.
struct ServiceState {
    QVariantMap map;
    bus::PeriodRows periods;
    bus::ShutdownRow shutdown;
    bus::DayOffRows holidays;
    quint64 revision = 0;
};

// Fills `state` from one GetState call. The caller may use it only when the Answer is ok: a call
// that went through can still fail here, on an empty reply or on rows that are not complete, and
// both count as unavailable (69).
Answer getState(ServiceState* state)
{
    Answer answer = call(QStringLiteral("GetState"));
    if (!answer.ok())
        return answer;
    if (answer.values.isEmpty())
        return { {}, kUnavailable, {}, QStringLiteral("GetState answered nothing") };
    // Nested values can arrive still packed as a QDBusArgument; qdbus_cast unpacks them, where a
    // plain QVariant conversion would give an empty value.
    state->map = qdbus_cast<QVariantMap>(answer.values.first());
    state->periods = qdbus_cast<bus::PeriodRows>(state->map.value(QStringLiteral("periods")));
    state->shutdown = qdbus_cast<bus::ShutdownRow>(state->map.value(QStringLiteral("shutdown")));
    state->holidays = qdbus_cast<bus::DayOffRows>(state->map.value(QStringLiteral("holidays")));
    state->revision = state->map.value(QStringLiteral("revision")).toULongLong();
    // A missing key decodes to no rows and is caught here as well. Past this check there are
    // exactly kPeriods rows.
    if (state->periods.size() != kPeriods)
        return { {}, kUnavailable, {}, QStringLiteral("the service has not started its bell yet") };
    return answer;
}

// Shown where a user's store would show its path or registry key.
QString serviceLocation()
{
    return Texts::serviceStoreName();
}

// `schedule`, `next`, `holidays` against the service's schedule, answered as from a store.
int answerSchedule(const Request& request, const QDateTime& at, const ServiceState& state)
{
    // The rows are written into a store in memory and read back, so they pass through the same
    // reading as a stored schedule, and text and JSON keep one form in both modes.
    MemoryStore store;
    store.setLocation(serviceLocation());
    putIntoStore(store, state.periods, state.shutdown, state.holidays);
    if (request.command == Request::Command::Holidays)
        return listHolidays(store, serviceLocation(), request.json, at.date());
    const StoredSchedule schedule = readStoredSchedule(store);
    // The damage facts stay at their defaults: these rows came over the bus, not from a file with
    // lines to report, so this path gives no damage warning.
    StoreFacts facts;
    facts.location = serviceLocation();
    facts.exists = true;
    if (request.command == Request::Command::Schedule) {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(scheduleJson(schedule, facts)).toJson())
                                   : scheduleText(schedule, facts));
    } else {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(nextJson(schedule, facts, at)).toJson())
                                   : nextText(schedule, at));
    }
    std::fflush(stdout);
    return kAnswered;
}

int answerStatus(bool json, const ServiceState& state)
{
    const QVariantMap& s = state.map;
    // Below zero means none, for both numbers. A countdown of 0 still runs: JSON gives 0 and the
    // text says it runs, while -1 gives null and the sentence for no countdown.
    const qint64 next = s.value(QStringLiteral("next_bell")).toLongLong();
    const int countdown = s.value(QStringLiteral("countdown")).toInt();
    if (json) {
        // The next bell is written in local time, and left(19) keeps date, T and time (10 + 1 + 8
        // characters), so 08:00:00.000 ends as 08:00:00. The revision goes out as a string because
        // it has 64 bits, and many JSON readers hold numbers as doubles, exact only up to 2^53.
        writeJson({
            { QStringLiteral("mode"), QStringLiteral("service") },
            { QStringLiteral("service"), QStringLiteral("running") },
            { QStringLiteral("next_bell"), next >= 0 ? QJsonValue(QDateTime::fromSecsSinceEpoch(next).toString(Qt::ISODateWithMs).left(19))
                                                     : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("next_bell_text"), s.value(QStringLiteral("next_bell_text")).toString() },
            { QStringLiteral("line_on"), s.value(QStringLiteral("line_on")).toBool() },
            { QStringLiteral("ringing"), s.value(QStringLiteral("ringing")).toBool() },
            { QStringLiteral("presses"), s.value(QStringLiteral("presses")).toInt() },
            { QStringLiteral("port"), s.value(QStringLiteral("port")).toString() },
            { QStringLiteral("fault"), s.value(QStringLiteral("fault")).toString() },
            { QStringLiteral("fault_text"), s.value(QStringLiteral("fault_text")).toString() },
            { QStringLiteral("countdown"), countdown >= 0 ? QJsonValue(countdown) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("shutdown_request"), s.value(QStringLiteral("shutdown_request")).toString() },
            { QStringLiteral("shutdown_failure"), s.value(QStringLiteral("shutdown_failure")).toString() },
            { QStringLiteral("shutdown_failure_reason"), s.value(QStringLiteral("shutdown_failure_reason")).toString() },
            { QStringLiteral("notice"), s.value(QStringLiteral("notice")).toString() },
            { QStringLiteral("record_fault"), s.value(QStringLiteral("record_fault")).toString() },
            { QStringLiteral("clock_synchronised"), s.value(QStringLiteral("clock_synchronised")).toString() },
            { QStringLiteral("revision"), QString::number(state.revision) },
        });
        return kAnswered;
    }
    QStringList lines { Texts::serviceRunning() };
    lines << s.value(QStringLiteral("next_bell_text")).toString();
    const QString fault = s.value(QStringLiteral("fault_text")).toString();
    lines << Texts::lineState(s.value(QStringLiteral("port")).toString(), s.value(QStringLiteral("line_on")).toBool(), fault);
    lines << (countdown >= 0 ? Texts::countdownRuns(countdown) : Texts::noCountdown());
    // From here on a line is added only if it has text; the four above are printed whatever they
    // hold.
    if (const QString request = Texts::shutdownRequest(s.value(QStringLiteral("shutdown_request")).toString(),
                                                       s.value(QStringLiteral("shutdown_failure")).toString(),
                                                       s.value(QStringLiteral("shutdown_failure_reason")).toString());
        !request.isEmpty())
        lines << request;
    if (const QString notice = s.value(QStringLiteral("notice")).toString(); !notice.isEmpty())
        lines << notice;
    if (const QString fault = s.value(QStringLiteral("record_fault")).toString(); !fault.isEmpty())
        lines << fault;
    write(stdout, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return kAnswered;
}

// A press held for `seconds`, renewed while it lasts; released at the end. Killed, the tool's
// connection goes and the service lets go of the press at once; stopped, its renewals stop and
// the press ends within 3 s.
int holdPress(const QString& kind, int seconds, bool json)
{
    // The reply carries an id, and each later Renew and the Release must name it.
    const Answer pressed = call(QStringLiteral("Press"), { kind });
    if (!pressed.ok())
        return failed(pressed);
    const uint id = pressed.values.value(0).toUInt();
    // Flushed now because the tool goes to sleep next. With --json nothing is said yet, so that
    // standard output holds a single object at the end.
    if (!json) {
        write(stdout, Texts::pressHeld(kind == QStringLiteral("emergency"), seconds) + QLatin1Char('\n'));
        std::fflush(stdout);
    }
    // Counted from the service's reply, so the wait for it does not shorten the press. The cast
    // comes before the multiplication, which would overflow an int from 2,147,484 seconds on.
    QDeadlineTimer until(qint64(seconds) * 1000, Qt::PreciseTimer);
    while (!until.hasExpired()) {
        // Sleeps for the renewal step or for what is left, whichever is shorter. For 3 seconds
        // that is about 1 s, 1 s and the rest: two renewals, and after the last sleep the loop
        // ends without renewing a press that is about to be released.
        QThread::msleep(ulong(qMin<qint64>(kRenewEveryMs, until.remainingTime())));
        if (until.hasExpired())
            break;
        if (const Answer renewed = call(QStringLiteral("Renew"), { id }); !renewed.ok())
            return failed(renewed); // the service let go of it (it restarted): nothing is held
    }
    // If this fails, JSON says released: false on standard output, and the reason still goes to
    // standard error with its own exit status.
    const Answer released = call(QStringLiteral("Release"), { id });
    if (json)
        writeJson({ { QStringLiteral("press"), kind }, { QStringLiteral("seconds"), seconds },
                    { QStringLiteral("released"), released.ok() } });
    return released.ok() ? kAnswered : failed(released);
}

// Port and refusals stay empty: an export from the service carries the rows and the holidays, not
// the port that `status` shows.
MovedSchedule movedFromState(const ServiceState& state)
{
    MovedSchedule moved;
    moved.periods = state.periods;
    moved.shutdown = state.shutdown;
    moved.holidays = holidaysOf(state.holidays);
    return moved;
}

// Judges the file here first, so a refused one never reaches the bus. The revision sent along is
// the one fetched just before, which lets the service answer that its schedule has changed since;
// that comes back as 75, not as an overwritten schedule.
int importIntoService(const QString& file, bool json, const ServiceState& state)
{
    int status = kAnswered;
    const MovedSchedule moved = readMovableFile(file, &status);
    if (!moved.refusals.isEmpty()) {
        tell(QStringList { Texts::importRefused(file) } + moved.refusals);
        return status;
    }
    // The order is fixed: revision, periods, shutdown, holidays. The casts settle the types on the
    // bus. The file's port is not among the arguments. The final true allows a password prompt.
    const Answer saved = call(QStringLiteral("SaveSchedule"),
                              { QVariant::fromValue(qulonglong(state.revision)), QVariant::fromValue(moved.periods),
                                QVariant::fromValue(moved.shutdown), QVariant::fromValue(dayOffRowsOf(moved.holidays)) },
                              true);
    if (!saved.ok()) {
        tell({ Texts::importRefused(file) });
        return failed(saved);
    }
    // The reply holds the new revision first and the notices second.
    const QStringList notices = saved.values.value(1).toStringList();
    if (json) {
        writeJson({ { QStringLiteral("imported"), file },
                    { QStringLiteral("revision"), QString::number(saved.values.value(0).toULongLong()) },
                    { QStringLiteral("notices"), QJsonArray::fromStringList(notices) } });
    } else {
        write(stdout, Texts::imported(file, serviceLocation()) + QLatin1Char('\n'));
        // A notice can run over several lines; it is split so that each gets the tool's name in
        // front. JSON keeps it whole.
        for (const QString& notice : notices)
            tell(notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    return kAnswered;
}

} // namespace

int askService(const Request& request, const QDateTime& at)
{
    // Comes before any call: Qt can send its callers' own row types over the bus only once they
    // are registered.
    bus::registerTypes();
    using C = Request::Command;
    // None of these needs the state, so a service whose period rows are not ready yet can still be
    // asked for an emergency ring.
    switch (request.command) {
    case C::Ring:
        return holdPress(QStringLiteral("emergency"), request.seconds, request.json);
    case C::Test:
        return holdPress(QStringLiteral("test"), request.seconds, request.json);
    case C::CancelShutdown: {
        const Answer cancelled = call(QStringLiteral("CancelShutdown"));
        if (!cancelled.ok())
            return failed(cancelled);
        if (request.json)
            writeJson({ { QStringLiteral("cancelled"), true } });
        else
            write(stdout, Texts::shutdownCancelled() + QLatin1Char('\n'));
        return kAnswered;
    }
    case C::Log: {
        // Reading it may need an administrator's password, where a polkit agent can ask.
        const qint64 since = request.since.isValid() ? qMax<qint64>(0, request.since.toSecsSinceEpoch()) : 0;
        // No start time, and one before 1970, are both sent as 0. The explicit types matter, since
        // the bus matches integers by exact width and sign.
        const Answer got = call(QStringLiteral("GetRecord"), { QVariant::fromValue(qlonglong(since)), QVariant::fromValue(bus::kMaxRecordEntries) },
                                true);
        if (!got.ok())
            return failed(got);
        record::Reading reading;
        // The error stays empty because a failed call has already returned, so answerRecord goes
        // on to the entries.
        reading.exists = true;
        reading.more = got.values.value(1).toBool();
        for (const QString& line : got.values.value(0).toStringList()) {
            // A line that cannot be parsed is left out, and the others are still shown.
            if (const std::optional<record::Entry> entry = record::fromLine(line.toUtf8()))
                reading.entries.append(*entry);
        }
        return answerRecord(reading, Texts::serviceRecordName(), request.since, request.json);
    }
    case C::ShutdownNow: {
        const Answer asked = call(QStringLiteral("ShutDownNow"));
        if (!asked.ok())
            return failed(asked);
        if (request.json)
            writeJson({ { QStringLiteral("shutdown_asked"), true } });
        else
            write(stdout, Texts::shutdownAsked() + QLatin1Char('\n'));
        return kAnswered;
    }
    default:
        break;
    }

    ServiceState state;
    if (const Answer got = getState(&state); !got.ok()) {
        // For `status --json` an unreachable service is itself an answer, so an object goes to
        // standard output, though the exit status stays 69. Other commands and other failures give
        // the message alone.
        if (request.command == C::Status && request.json && got.status == kUnavailable) {
            writeJson({ { QStringLiteral("mode"), QStringLiteral("service") }, { QStringLiteral("service"), QStringLiteral("not_running") } });
            tell({ Texts::serviceNotRunning(got.text) });
            return kUnavailable;
        }
        return failed(got);
    }
    switch (request.command) {
    case C::Status:
        return answerStatus(request.json, state);
    case C::Export:
        return writeScheduleFile(request.file, movedFromState(state));
    case C::Import:
        return importIntoService(request.file, request.json, state);
    // Takes `schedule`, `next` and `holidays`. A new command without a case of its own would land
    // here too and be answered as `next`.
    default:
        return answerSchedule(request, at, state);
    }
}

// Touches no bus: the caller has read the mode already and hands over the mode file's path to be
// shown.
int desktopStatus(bool json, const QString& modeFile)
{
    if (json)
        writeJson({ { QStringLiteral("mode"), QStringLiteral("desktop") }, { QStringLiteral("mode_file"), modeFile } });
    else
        write(stdout, Texts::desktopMode(modeFile) + QLatin1Char('\n'));
    return kAnswered;
}

} // namespace orvana::ctl
