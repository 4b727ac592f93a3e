/*
 * Takes the calls that arrive on the bus, refuses what may not run, and hands the rest to the
 * bell's or the record's thread. A call other than GetState passes admit, then a check of its form
 * or the caller's rights where it has one, and its work is queued; the reply comes back to this
 * thread through finish, which also gives back the place admit counted. State flows the other way:
 * takeState merges changes, and sayChanges signals them at a bounded rate. The counters and flags
 * have no lock, so work on other threads must not touch them directly.
 */
#include "service/bus_front.h"

#include "record/record_writer.h"
#include "service/bell_side.h"
#include "service/schedule_call.h"

#include <QDBusConnectionInterface>

#include <utility>

namespace orvana {

// ---------------------------------------------------------------- the adaptor

BellAdaptor::BellAdaptor(BusFront* front) : QDBusAbstractAdaptor(front), m_front(*front)
{
    // The adaptor's own signal goes out on the bus; nothing of its parent's does.
    setAutoRelaySignals(false);
}

// Takes no message, so the map returned is itself the reply; the methods that pass their message
// on are answered later through it.
QVariantMap BellAdaptor::GetState()
{
    return m_front.state();
}

qulonglong BellAdaptor::SaveSchedule(qulonglong revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                                     const bus::DayOffRows& holidays, const QDBusMessage& call, QStringList&)
{
    m_front.saveSchedule(call, revision, periods, shutdown, holidays);
    return 0; // the reply is sent when the bell has saved
}

void BellAdaptor::ChoosePort(const QString& path, const QDBusMessage& call)
{
    m_front.choosePort(call, path);
}

QStringList BellAdaptor::ListPorts(const QDBusMessage& call, QStringList&)
{
    m_front.listPorts(call);
    return {}; // the reply is sent when the ports have been looked for
}

uint BellAdaptor::Press(const QString& kind, const QDBusMessage& call)
{
    m_front.press(call, kind);
    // Not a press id: admit has marked the reply as delayed, so Qt D-Bus drops this value, and the
    // true id is sent by BusFront::press.
    return 0;
}

void BellAdaptor::Renew(uint id, const QDBusMessage& call)
{
    m_front.renew(call, id);
}

void BellAdaptor::Release(uint id, const QDBusMessage& call)
{
    m_front.release(call, id);
}

void BellAdaptor::CancelShutdown(const QDBusMessage& call)
{
    m_front.cancelShutdown(call);
}

void BellAdaptor::ShutDownNow(const QDBusMessage& call)
{
    m_front.shutDownNow(call);
}

QStringList BellAdaptor::GetRecord(qlonglong since, uint limit, const QDBusMessage& call, bool&)
{
    m_front.getRecord(call, since, limit);
    return {}; // the reply is sent when the record has been read
}

// ---------------------------------------------------------------- the front

BusFront::BusFront(QDBusConnection connection, BellSide* bell, record::RecordWriter* record, const QString& adminGroup,
                   QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_bell(bell)
    , m_record(record)
    , m_rights(connection, adminGroup, this)
    , m_adaptor(new BellAdaptor(this))
{
    // Every connection's end: a caller that goes lets go of its presses at once.
    m_connection.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                         SLOT(nameOwnerChanged(QString, QString, QString)));
    // Single shot, so that one wait ends in one call of sayChanges, which starts the timer again
    // only if more waiting is needed.
    m_sayLater.setSingleShot(true);
    connect(&m_sayLater, &QTimer::timeout, this, &BusFront::sayChanges);
}

bool BusFront::publish()
{
    // Only the adaptor is exported: the front's own slots, such as nameOwnerChanged, cannot be
    // called from the bus.
    return m_connection.registerObject(bus::objectPath(), this, QDBusConnection::ExportAdaptors);
}

void BusFront::close()
{
    // Set before the object is withdrawn, and read again in onBell: a call admitted earlier, whose
    // rights check ends after this, gets a busy error instead of reaching the bell. Work queued
    // already still runs and is answered.
    m_closed = true;
    m_connection.unregisterObject(bus::objectPath());
}

void BusFront::takeState(const QVariantMap& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        m_state.insert(it.key(), it.value());
        // Keyed like the state itself: a key that changes twice before the next signal is said
        // once, with its latest value.
        m_unsaid.insert(it.key(), it.value());
    }
    // The first state opens the service to callers; until then admit answers that it is starting.
    m_ready = true;
    sayChanges();
}

void BusFront::sayChanges()
{
    // A running timer will say everything gathered by then, so a change that comes meanwhile only
    // joins m_unsaid. A single-shot timer is no longer active when it times out, so its own call
    // gets past this test.
    if (m_unsaid.isEmpty() || m_sayLater.isActive())
        return;
    if (m_lastSaid.isValid() && m_lastSaid.elapsed() < kStateGapMs) {
        // Waits only for the rest of the gap: 30 ms after the last signal, that is kStateGapMs -
        // 30. Should the timer fire a little early, this branch starts it again for what remains.
        m_sayLater.start(int(kStateGapMs - m_lastSaid.elapsed()));
        return;
    }
    m_lastSaid.start();
    // The exchange empties m_unsaid before the signal goes out, so each change is said once and
    // later ones gather in a fresh map.
    emit m_adaptor->StateChanged(std::exchange(m_unsaid, {}));
}

// Hears of every name on the bus, but acts only when a connection's unique name (":1.42") goes
// from an owner to none. Well-known names and connections just made are passed over.
void BusFront::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // A unique name that loses its owner is a connection that has gone, for good.
    if (!name.startsWith(QLatin1Char(':')) || oldOwner.isEmpty() || !newOwner.isEmpty())
        return;
    m_rights.forget(name);
    if (m_gone.size() >= kMaxGoneKept)
        m_gone.clear();
    // Kept for press, whose rights check may end after its caller has gone. The set is emptied
    // when full, before the insert, so the name that has just gone is in it.
    m_gone.insert(name);
    if (!m_closed)
        QMetaObject::invokeMethod(m_bell, [bell = m_bell, name] { bell->presses().ownerGone(name); }, Qt::QueuedConnection);
}

// True means the call is counted as waiting, and every path after it must end in one finish, or
// the place is lost for good. False means the error is already sent and nothing was counted: the
// method just returns.
bool BusFront::admit(const QDBusMessage& call)
{
    // Comes before the refusals too: without it Qt D-Bus would send the adaptor's placeholder
    // value as a second reply.
    call.setDelayedReply(true);
    const QString caller = call.service();
    QString why;
    if (m_closed)
        why = QStringLiteral("the bell service is ending");
    else if (!m_ready)
        why = QStringLiteral("the bell service is starting");
    else if (m_waiting >= kMaxWaiting || m_waitingBy.value(caller) >= kMaxWaitingPerCaller)
        why = QStringLiteral("too many calls wait for the bell; try again");
    if (!why.isEmpty()) {
        m_connection.send(call.createErrorReply(bus::Error::busy(), why));
        return false;
    }
    ++m_waiting;
    ++m_waitingBy[caller];
    return true;
}

// Undoes the counting of admit, so it is for admitted calls only. A caller's entry goes when its
// count reaches 0 (2 to 1 keeps it, 1 to 0 removes it), so the map holds only callers with calls
// waiting.
void BusFront::finish(const QDBusMessage& call, const QDBusMessage& reply)
{
    --m_waiting;
    const QString caller = call.service();
    if (--m_waitingBy[caller] <= 0)
        m_waitingBy.remove(caller);
    m_connection.send(reply);
}

// The verdict may come after this method has returned, so the call and the work are captured by
// value. A refusal is finished here; otherwise onBell takes over the duty to finish.
void BusFront::allowedThen(const QDBusMessage& call, const QString& action, BellWork work)
{
    m_rights.check(call, action, [this, call, work](CallerRights::Verdict verdict, const QString& why) {
        if (verdict != CallerRights::Verdict::Allowed) {
            finish(call, call.createErrorReply(bus::Error::notAuthorized(), why));
            return;
        }
        onBell(call, work);
    });
}

// Runs the work on the bell side's thread, behind whatever is queued there. The work must
// therefore capture copies and reach the bell only through its argument, not through this front.
void BusFront::onBell(const QDBusMessage& call, BellWork work)
{
    if (m_closed) {
        finish(call, call.createErrorReply(bus::Error::busy(), QStringLiteral("the bell service is ending")));
        return;
    }
    // The work runs with the bell side as its context: should the bell side go first, it never
    // runs. Its answer comes back to this thread, which the bell side outlives (see main).
    QMetaObject::invokeMethod(
        m_bell,
        [bell = m_bell, front = this, call, work] {
            // Only the reply is made over there; finish is posted back because it changes the
            // waiting counters.
            const QDBusMessage reply = work(*bell);
            QMetaObject::invokeMethod(front, [front, call, reply] { front->finish(call, reply); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- the calls

void BusFront::saveSchedule(const QDBusMessage& call, quint64 revision, const bus::PeriodRows& periods,
                            const bus::ShutdownRow& shutdown, const bus::DayOffRows& holidays)
{
    if (!admit(call))
        return;
    // The form is checked before the rights, so a malformed save is refused without a rights check
    // and never reaches the bell.
    if (const QString malformed = malformedSave(periods, shutdown, holidays); !malformed.isEmpty()) {
        finish(call, call.createErrorReply(bus::Error::malformed(), malformed));
        return;
    }
    const Holidays days = holidaysOf(holidays);
    // Who saves, for the record: as the bus says (asked already by the check that follows).
    const std::optional<CallerRights::Credentials> caller = m_rights.credentials(call.service());
    // Without credentials the uid handed on is uint(-1), 4294967295. This only names the saver for
    // the record; whether the save is allowed is decided by the check below.
    const record::Who by = record::Who::of(caller ? caller->uid : uint(-1));
    allowedThen(call, bus::configureAction(), [call, revision, periods, shutdown, days, by](BellSide& bell) {
        const BellSide::SaveReply saved = bell.saveSchedule(revision, periods, shutdown, days, by);
        switch (saved.kind) {
        case BellSide::SaveReply::Kind::Saved:
            return call.createReply({ QVariant::fromValue(qulonglong(saved.revision)), saved.notices });
        // The revision is compared on the bell's thread, at the moment of saving. A save made
        // against 7 when the schedule stands at 9 changes nothing, and the error names both
        // numbers.
        case BellSide::SaveReply::Kind::OutOfDate:
            return call.createErrorReply(bus::Error::outOfDate(),
                                         QStringLiteral("the schedule was changed since revision %1; it is now %2")
                                             .arg(revision)
                                             .arg(saved.revision));
        // Leaves the switch for the return below it, where the notices, one to a line, become the
        // error's text.
        case BellSide::SaveReply::Kind::NotSaved:
            break;
        }
        return call.createErrorReply(bus::Error::notSaved(), saved.notices.join(QLatin1Char('\n')));
    });
}

void BusFront::choosePort(const QDBusMessage& call, const QString& path)
{
    if (!admit(call))
        return;
    if (const QString malformed = malformedPort(path); !malformed.isEmpty()) {
        finish(call, call.createErrorReply(bus::Error::malformed(), malformed));
        return;
    }
    allowedThen(call, bus::configureAction(), [call, path](BellSide& bell) {
        // An empty text means chosen and stored; anything else is the reason, sent as the error's
        // message.
        const QString refused = bell.choosePort(path);
        return refused.isEmpty() ? call.createReply() : call.createErrorReply(bus::Error::notSaved(), refused);
    });
}

// Anyone may ask (the ports are in the state anyone reads), so the looks are bounded: one at a
// time, its answer for every caller that asked meanwhile, and none sooner than kPortLookGapMs
// after the last, whose answer stands until then.
void BusFront::listPorts(const QDBusMessage& call)
{
    if (!admit(call))
        return;
    // Captures nothing, so it can be copied into the lambdas that run on either thread.
    const auto answer = [](const QDBusMessage& c, const QStringList& ports, const QStringList& descriptions) {
        return c.createReply({ ports, descriptions });
    };
    // Joins the look under way instead of queuing another. Calls kept here were admitted and stay
    // counted, so kMaxWaiting bounds this list as well.
    if (m_portLookRunning) {
        m_portLookCalls.append(call);
        return;
    }
    // The gap of 2000 ms runs from the moment the last answer arrived here: a call 1500 ms later
    // gets m_lastPorts, one at 2000 ms starts a new look. Before the first look the timer is not
    // valid, and the test fails.
    if (m_lastPortLook.isValid() && m_lastPortLook.elapsed() < bus::kPortLookGapMs) {
        finish(call, answer(call, m_lastPorts.first, m_lastPorts.second));
        return;
    }
    // onBell answers one call with one reply, while a look may answer several, so this path queues
    // its own work and needs its own test for closing.
    if (m_closed) {
        finish(call, call.createErrorReply(bus::Error::busy(), QStringLiteral("the bell service is ending")));
        return;
    }
    m_portLookRunning = true;
    m_portLookCalls = { call };
    QMetaObject::invokeMethod(
        m_bell,
        [bell = m_bell, front = this, answer] {
            const QPair<QStringList, QStringList> found = bell->listPorts();
            QMetaObject::invokeMethod(
                front,
                [front, found, answer] {
                    // Back on the front's thread, where the flag and the list of calls may be
                    // changed. The callers are taken out of the member before they are answered,
                    // which leaves it empty for the next look.
                    front->m_portLookRunning = false;
                    front->m_lastPortLook.start();
                    front->m_lastPorts = found;
                    for (const QDBusMessage& c : std::exchange(front->m_portLookCalls, {}))
                        front->finish(c, answer(c, found.first, found.second));
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BusFront::press(const QDBusMessage& call, const QString& kind)
{
    if (!admit(call))
        return;
    if (kind != QStringLiteral("emergency") && kind != QStringLiteral("test")) {
        finish(call, call.createErrorReply(bus::Error::malformed(), QStringLiteral("a press is \"emergency\" or \"test\"")));
        return;
    }
    // The test above let only two kinds through, so whatever is not "emergency" is "test" here.
    const PressBoard::Kind pressKind = kind == QStringLiteral("emergency") ? PressBoard::Kind::Emergency : PressBoard::Kind::Test;
    const QString owner = call.service();
    // Does what allowedThen does, written out because one more test has to stand between the
    // verdict and the bell: whether the caller is still connected.
    m_rights.check(call, bus::ringAction(), [this, call, owner, pressKind](CallerRights::Verdict verdict, const QString& why) {
        if (verdict != CallerRights::Verdict::Allowed) {
            finish(call, call.createErrorReply(bus::Error::notAuthorized(), why));
            return;
        }
        // A caller gone while it was being checked never gets a press.
        if (m_gone.contains(owner)) {
            finish(call, call.createErrorReply(bus::Error::noSuchPress(), QStringLiteral("the caller has gone")));
            return;
        }
        // Should the caller go from here on, its ownerGone is queued to the bell behind this press
        // and so finds it. That order holds because both are queued from this thread to the same
        // object.
        onBell(call, [call, owner, pressKind](BellSide& bell) {
            const std::optional<quint32> id = bell.presses().press(owner, pressKind);
            if (!id)
                return call.createErrorReply(bus::Error::busy(), QStringLiteral("too many presses held"));
            // Sent as uint, the "u" that the interface promises.
            return call.createReply(QVariant::fromValue(uint(*id)));
        });
    });
}

void BusFront::renew(const QDBusMessage& call, uint id)
{
    if (!admit(call))
        return;
    // Only the caller's own press: no one else's is reached, so no one else need be asked.
    const QString owner = call.service();
    onBell(call, [call, owner, id](BellSide& bell) {
        return bell.presses().renew(owner, id)
            ? call.createReply()
            : call.createErrorReply(bus::Error::noSuchPress(), QStringLiteral("no press %1 of this caller").arg(id));
    });
}

void BusFront::release(const QDBusMessage& call, uint id)
{
    if (!admit(call))
        return;
    const QString owner = call.service();
    // No right is asked for, so a caller that has lost the right to ring since its press can still
    // let go of it.
    onBell(call, [call, owner, id](BellSide& bell) {
        return bell.presses().release(owner, id)
            ? call.createReply()
            : call.createErrorReply(bus::Error::noSuchPress(), QStringLiteral("no press %1 of this caller").arg(id));
    });
}

void BusFront::cancelShutdown(const QDBusMessage& call)
{
    if (!admit(call))
        return;
    // Whether a countdown runs is looked at when the work runs, not when the call arrives: one
    // that ended during the rights check gives the noCountdown error.
    allowedThen(call, bus::shutdownAction(), [call](BellSide& bell) {
        return bell.cancelShutdown()
            ? call.createReply()
            : call.createErrorReply(bus::Error::noCountdown(), QStringLiteral("no shutdown countdown runs"));
    });
}

void BusFront::shutDownNow(const QDBusMessage& call)
{
    if (!admit(call))
        return;
    // A plain reply means that a countdown was running and the shutdown was asked for, not that
    // the machine did go off.
    allowedThen(call, bus::shutdownAction(), [call](BellSide& bell) {
        return bell.shutDownNow()
            ? call.createReply()
            : call.createErrorReply(bus::Error::noCountdown(), QStringLiteral("the computer is switched off at once only during its countdown"));
    });
}

void BusFront::getRecord(const QDBusMessage& call, qint64 since, uint limit)
{
    if (!admit(call))
        return;
    // Both ends are allowed: a limit of 1 or 20000 passes, 0 or 20001 is malformed. The upper
    // bound on since also keeps the later conversion to a date within the year 9999.
    if (since < 0 || since > bus::kMaxRecordSince || limit < 1 || limit > bus::kMaxRecordEntries) {
        finish(call, call.createErrorReply(bus::Error::malformed(),
                                           QStringLiteral("since is 0 .. %1 (seconds since the epoch), limit 1 .. %2")
                                               .arg(bus::kMaxRecordSince)
                                               .arg(bus::kMaxRecordEntries)));
        return;
    }
    // Stands in for allowedThen, which would send the work to the bell's thread; so the refusal
    // and the test for closing are repeated here.
    m_rights.check(call, bus::readRecordAction(), [this, call, since, limit](CallerRights::Verdict verdict, const QString& why) {
        if (verdict != CallerRights::Verdict::Allowed) {
            finish(call, call.createErrorReply(bus::Error::notAuthorized(), why));
            return;
        }
        if (m_closed) {
            finish(call, call.createErrorReply(bus::Error::busy(), QStringLiteral("the bell service is ending")));
            return;
        }
        // Read on the record's thread, where its one writer is: never on the bell's. The answer
        // comes back here (see main for why this front is still there).
        QMetaObject::invokeMethod(
            m_record,
            [record = m_record, front = this, call, since, limit] {
                // A since of 0 becomes a null QDateTime, which stands for no lower bound, rather
                // than the first second of 1970.
                const record::Reading reading
                    = record->read(since > 0 ? QDateTime::fromSecsSinceEpoch(since) : QDateTime(), qsizetype(limit));
                QDBusMessage reply;
                if (!reading.error.isEmpty()) {
                    reply = call.createErrorReply(bus::Error::unreadable(), QStringLiteral("the record cannot be read: ") + reading.error);
                } else {
                    // The newest first into the reply, until it is as large as a reply may be.
                    QStringList lines;
                    qsizetype bytes = 0;
                    // Starts from what the reading itself left out, and is set as well when the
                    // size limit below cuts older entries.
                    bool more = reading.more;
                    for (qsizetype i = reading.entries.size() - 1; i >= 0; --i) {
                        const QByteArray line = record::toLine(reading.entries[i]).chopped(1);
                        // Counts the UTF-8 bytes of the lines against 8388608: with 8388000 taken,
                        // a line of 600 still fits, and then one of 9 does not. The loop stops
                        // there instead of trying shorter, older lines, so the entries sent have
                        // no gap between them.
                        if (bytes + line.size() > bus::kMaxRecordReplyBytes) {
                            more = true;
                            break;
                        }
                        bytes += line.size();
                        lines.append(QString::fromUtf8(line));
                    }
                    // Gathered newest first, but the interface promises oldest first.
                    std::reverse(lines.begin(), lines.end());
                    reply = call.createReply({ lines, more });
                }
                // Errors and entries alike go back to the front's thread, where finish frees the
                // caller's place.
                QMetaObject::invokeMethod(front, [front, call, reply] { front->finish(call, reply); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvana
