#include "ui/remote/remote_bell.h"

#include "service/schedule_call.h"
#include "texts/face_texts.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace orvana {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// The most ports a chooser lists.
constexpr qsizetype kMaxPorts = 256;

QString loginName()
{
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

// A value of the state as the D-Bus type `signature` demarshals into T, or nothing.
template<typename T>
std::optional<T> readAs(const QVariant& value, const char* signature)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String(signature))
        return std::nullopt;
    T out;
    arg >> out;
    return out;
}

std::optional<QStringList> readTexts(const QVariant& value)
{
    std::optional<QStringList> texts = readAs<QStringList>(value, "as");
    if (!texts || texts->size() > kMaxPorts)
        return std::nullopt;
    for (const QString& text : *texts)
        if (text.size() > bus::kMaxFaceText)
            return std::nullopt;
    return texts;
}

std::optional<ClockSync::State> readClockSync(const QVariant& value)
{
    const std::optional<QString> word = bus::readText(value);
    if (!word)
        return std::nullopt;
    if (*word == QStringLiteral("yes"))
        return ClockSync::State::Synchronised;
    if (*word == QStringLiteral("no"))
        return ClockSync::State::NotSynchronised;
    if (*word == QStringLiteral("unknown"))
        return ClockSync::State::Unknown;
    return std::nullopt;
}

std::optional<ScheduleState> readScheduleState(const QVariant& value)
{
    const std::optional<QString> word = bus::readText(value);
    if (!word)
        return std::nullopt;
    if (*word == QStringLiteral("rings"))
        return ScheduleState::Rings;
    if (*word == QStringLiteral("nothing_in_use"))
        return ScheduleState::NothingInUse;
    if (*word == QStringLiteral("cannot_be_read"))
        return ScheduleState::CannotBeRead;
    return std::nullopt;
}

// The last request of this countdown to switch the computer off, as one of its words.
std::optional<QString> readShutdownRequest(const QVariant& value)
{
    const std::optional<QString> word = bus::readText(value);
    static const QStringList words { QStringLiteral("none"), QStringLiteral("asked"), QStringLiteral("accepted"),
                                     QStringLiteral("failed") };
    if (!word || !words.contains(*word))
        return std::nullopt;
    return word;
}

CountdownState countdownOf(const bus::CountdownWire& wire)
{
    CountdownState countdown;
    countdown.running = wire.running;
    countdown.seconds = wire.seconds;
    countdown.run = wire.run;
    return countdown;
}

} // namespace

RemoteBell::RemoteBell(Connector connector, uint serviceUid, QObject* parent)
    : RemoteBell(connector(), serviceUid, parent)
{
    m_connect = std::move(connector);
    m_busMade = true;
}

RemoteBell::RemoteBell(QDBusConnection bus, uint serviceUid, QObject* parent)
    : QObject(parent), m_bus(bus), m_serviceUid(serviceUid), m_user(loginName())
{
    bus::registerTypes();
    qRegisterMetaType<Reach>();
    qRegisterMetaType<SaveOutcome>();
    // The values it says, for whoever follows them (the bell controller registers them too).
    qRegisterMetaType<RingCycleState>();
    qRegisterMetaType<LineSwitch>();
    qRegisterMetaType<CountdownState>();
    qRegisterMetaType<UnseenSeconds>();
    qRegisterMetaType<CommandOutcome>();
    qRegisterMetaType<LineFault>();
    qRegisterMetaType<ClockSync::State>();
    qRegisterMetaType<WindowPresence::Phase>();
    qRegisterMetaType<ScheduleState>();
    m_renew.setInterval(kRenewEveryMs);
    m_renew.setTimerType(Qt::PreciseTimer);
    connect(&m_renew, &QTimer::timeout, this, &RemoteBell::renewPresses);
    m_busCheck.setInterval(kBusCheckMs);
    connect(&m_busCheck, &QTimer::timeout, this, &RemoteBell::checkBus);
}

RemoteBell::~RemoteBell()
{
    // Whatever ends the window, its presses end with it (the service would end them anyway
    // when the connection goes, or 3 s after the last renewal).
    for (Press& press : m_presses) {
        if (press.id != 0 && !m_owner.isEmpty()) {
            QDBusMessage release = QDBusMessage::createMethodCall(m_owner, bus::objectPath(), bus::interfaceName(),
                                                                  QStringLiteral("Release"));
            release.setArguments({ QVariant::fromValue(uint(press.id)) });
            m_bus.send(release);
        }
    }
}

std::optional<uint> RemoteBell::serviceUserId(const QString& name)
{
    const QByteArray bytes = name.toLocal8Bit();
    if (const passwd* pw = getpwnam(bytes.constData()))
        return uint(pw->pw_uid);
    return std::nullopt;
}

void RemoteBell::start()
{
    if (m_busCheck.isActive())
        return;
    m_busCheck.start();
    attach();
}

// The service followed on the connection there is now: the changes of its name's owner, its
// signals, and who owns the name now.
void RemoteBell::attach()
{
    delete m_watcher;
    m_watcher = new QDBusServiceWatcher(bus::serviceName(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &RemoteBell::ownerChanged);
    // Signals of the service's interface, whoever sends them: each is weighed here (by the
    // sender's connection, checked against the name's owner and its user).
    m_bus.connect(QString(), bus::objectPath(), bus::interfaceName(), QStringLiteral("StateChanged"), this,
                  SLOT(stateSignal(QVariantMap, QDBusMessage)));
    const quint64 generation = m_generation;
    callBus(QStringLiteral("GetNameOwner"), { bus::serviceName() }, [this, generation](const QDBusMessage& reply) {
        if (generation != m_generation)
            return; // the owner has changed since: that change was followed
        const QString owner = reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
        ownerChanged(bus::serviceName(), QString(), owner);
    });
}

// A bus that has gone is the service away, whatever was said last; while a connector is there,
// a new connection is tried, and once it is made the service is looked for on it.
void RemoteBell::checkBus()
{
    if (m_bus.isConnected())
        return;
    if (m_reach != Reach::Away || !m_owner.isEmpty()) {
        ++m_generation; // answers still to come on the old connection are no one's
        qWarning("the system bus has gone: the bell service is away until it is back");
        goneAway(Reach::Away);
    }
    if (!m_connect)
        return;
    QDBusConnection fresh = m_connect();
    if (!fresh.isConnected()) {
        QDBusConnection::disconnectFromBus(fresh.name());
        return;
    }
    delete m_watcher;
    m_watcher = nullptr;
    if (m_busMade)
        QDBusConnection::disconnectFromBus(m_bus.name());
    m_bus = fresh;
    m_busMade = true;
    ++m_generation;
    attach();
}

int RemoteBell::pressesHeld() const
{
    int held = 0;
    for (const Press& press : m_presses)
        held += press.id != 0 ? 1 : 0;
    return held;
}

// ---------------------------------------------------------------- whom it believes

void RemoteBell::ownerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (name != bus::serviceName())
        return;
    if (!newOwner.isEmpty() && newOwner == m_owner)
        return;
    ++m_generation;
    if (newOwner.isEmpty()) {
        goneAway(Reach::Away);
        return;
    }
    // Another connection has the name: nothing the one before said holds, and nothing is said
    // of the new one until it is checked (the fault shown meanwhile stays).
    if (!m_owner.isEmpty())
        goneAway(Reach::Looking);
    verify(newOwner);
}

void RemoteBell::verify(const QString& owner)
{
    const quint64 generation = m_generation;
    callBus(QStringLiteral("GetConnectionUnixUser"), { owner }, [this, owner, generation](const QDBusMessage& reply) {
        if (generation != m_generation)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            goneAway(Reach::Away); // gone before it could be asked about
            return;
        }
        const uint uid = reply.arguments().value(0).toUInt();
        if (uid != m_serviceUid) {
            goneAway(Reach::Impostor);
            return;
        }
        m_owner = owner;
        askState();
    });
}

void RemoteBell::askState()
{
    const quint64 generation = m_generation;
    callService(QStringLiteral("GetState"), {}, false, [this, generation](const QDBusMessage& reply) {
        if (generation != m_generation)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (reply.errorName() == bus::Error::busy()) {
                // Starting (or flooded): asked again shortly.
                QTimer::singleShot(500, this, [this, generation] {
                    if (generation == m_generation)
                        askState();
                });
                return;
            }
            goneAway(Reach::Away);
            return;
        }
        const QVariantMap state = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        if (state.value(QStringLiteral("periods")).isNull()) {
            // Not started its bell yet: its state comes with its first StateChanged.
            setReach(Reach::Reached);
            return;
        }
        apply(state, true);
        setReach(Reach::Reached);
    });
}

void RemoteBell::stateSignal(const QVariantMap& changes, const QDBusMessage& message)
{
    if (m_owner.isEmpty() || message.service() != m_owner || m_reach != Reach::Reached) {
        ++m_signalsIgnored;
        return;
    }
    apply(changes, false);
}

void RemoteBell::setReach(Reach reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    emit reachChanged(reach);
}

// The service has gone (or was never there): nothing it said holds any more. What the window
// shows of a ring, the line or a countdown goes; everything else is said again when it is back.
void RemoteBell::goneAway(Reach reach)
{
    m_owner.clear();
    for (Press& press : m_presses)
        press = {};
    m_renew.stop();
    if (m_line && m_line->on)
        emit lineSwitched({ m_line->source, false, PortFailure::None });
    if (m_ring && m_ring->running())
        emit ringCycleTicked(RingCycleState {});
    if (m_countdown && m_countdown->running)
        emit countdownCancelled();
    m_clock.reset();
    m_shutdownTime.reset();
    m_nextBellText.reset();
    m_presence.reset();
    m_ring.reset();
    m_line.reset();
    m_countdown.reset();
    m_started.reset();
    m_outcome.reset();
    m_unseen.reset();
    m_fault.reset();
    m_storeNotice.reset();
    m_scheduleState.reset();
    m_shutdownRequest.reset();
    // What the record's writer said held for the service that has gone.
    if (m_recordFault && !m_recordFault->isEmpty())
        emit recordFaultChanged(QString());
    m_recordFault.reset();
    m_clockSync.reset();
    m_ports.reset();
    m_portDescriptions.reset();
    m_port.reset();
    m_revision.reset();
    setReach(reach);
}

// ---------------------------------------------------------------- what it says

// A value is taken only as what it must be; a change is said once. `arriving`: the whole state,
// for a window that has just found the service: what is under way (a ring, a countdown, the line
// held, the window up) is said as it stands, and what is over is not said again.
void RemoteBell::apply(const QVariantMap& state, bool arriving)
{
    using namespace bus;
    const auto has = [&state](const QString& key) { return state.contains(key); };

    if (has(FaceKey::clock()))
        if (const auto v = readText(state.value(FaceKey::clock())); v && v != m_clock) {
            m_clock = v;
            emit clockChanged(*v);
        }
    if (has(FaceKey::shutdownTime()))
        if (const auto v = readText(state.value(FaceKey::shutdownTime())); v && v != m_shutdownTime) {
            m_shutdownTime = v;
            emit shutdownTimeChanged(*v);
        }
    if (has(QStringLiteral("next_bell_text")))
        if (const auto v = readText(state.value(QStringLiteral("next_bell_text"))); v && v != m_nextBellText) {
            m_nextBellText = v;
            emit nextBellTextChanged(*v);
        }
    if (has(QStringLiteral("clock_synchronised")))
        if (const auto v = readClockSync(state.value(QStringLiteral("clock_synchronised"))); v && v != m_clockSync) {
            m_clockSync = v;
            emit clockSyncChanged(*v);
        }
    if (has(FaceKey::lineFault()))
        if (const auto v = readLineFault(state.value(FaceKey::lineFault())); v && v != m_fault) {
            m_fault = v;
            emit lineFaultChanged(*v);
        }
    applyPorts(state, arriving);
    applySchedule(state, arriving);
    if (has(FaceKey::scheduleState()))
        if (const auto v = readScheduleState(state.value(FaceKey::scheduleState())); v && v != m_scheduleState) {
            m_scheduleState = v;
            emit scheduleStateSaid(*v);
        }
    if (has(FaceKey::storeNotice()))
        if (const auto v = readStoreNotice(state.value(FaceKey::storeNotice())); v && v != m_storeNotice) {
            m_storeNotice = v;
            // A window that was not there is told what still holds; one that was, each word.
            if (arriving)
                emit storeNoticeSaid(v->lasting ? v->text : QString(), v->lasting);
            else
                emit storeNoticeSaid(v->text, v->lasting);
        }
    if (has(QStringLiteral("record_fault")))
        if (const auto v = readText(state.value(QStringLiteral("record_fault"))); v && v != m_recordFault) {
            const bool said = m_recordFault.has_value() || !v->isEmpty();
            m_recordFault = v;
            if (said)
                emit recordFaultChanged(*v);
        }

    if (has(FaceKey::presence()))
        if (const auto v = readPresence(state.value(FaceKey::presence())); v && v != m_presence) {
            using Phase = WindowPresence::Phase;
            const Phase phase = Phase(v->phase);
            const bool up = phase == Phase::Rising || phase == Phase::Shown;
            if (arriving || !m_presence) {
                if (up)
                    emit presenceStarted(Phase::Rising);
            } else {
                const bool poppedUp = v->popUps != m_presence->popUps;
                const bool foldedAway = v->foldAways != m_presence->foldAways;
                if (poppedUp && foldedAway) {
                    // Both since the last word: the one under way now came last.
                    emit presenceStarted(up ? Phase::Sinking : Phase::Rising);
                    emit presenceStarted(up ? Phase::Rising : Phase::Sinking);
                } else if (poppedUp) {
                    emit presenceStarted(Phase::Rising);
                } else if (foldedAway) {
                    emit presenceStarted(Phase::Sinking);
                }
            }
            m_presence = v;
        }

    if (has(FaceKey::ringCycle()))
        if (const auto v = readRingCycle(state.value(FaceKey::ringCycle())); v && v != m_ring) {
            m_ring = v;
            // The cycle's start (before its first second) shows nothing yet, as in the program.
            const bool start = v->phase == RingCycleState::Phase::Silent && v->tick == 0 && v->done == 0;
            if (arriving ? v->running() : !start)
                emit ringCycleTicked(*v);
        }
    if (has(FaceKey::lineSwitch()))
        if (const auto v = readLineSwitch(state.value(FaceKey::lineSwitch())); v && v != m_line) {
            m_line = v;
            if (!arriving || v->on)
                emit lineSwitched(*v);
        }
    if (has(FaceKey::countdownSaid()))
        if (const auto v = readCountdown(state.value(FaceKey::countdownSaid())); v && v != m_countdown) {
            m_countdown = v;
            const CountdownState countdown = countdownOf(*v);
            if (arriving) {
                if (v->running) {
                    emit countdownStarted(countdown);
                    emit countdownTicked(countdown);
                }
            } else if (v->said == CountdownWire::Started) {
                emit countdownStarted(countdown);
            } else if (v->said == CountdownWire::Ticked) {
                emit countdownTicked(countdown);
            } else if (v->said == CountdownWire::Cancelled) {
                emit countdownCancelled();
            }
        }
    if (has(FaceKey::shutdownStarted()))
        if (const auto v = readShutdownStarted(state.value(FaceKey::shutdownStarted())); v && v != m_started) {
            m_started = v;
            if (!arriving && v->count > 0)
                emit shutdownStarted(v->askedNow);
        }
    if (has(FaceKey::shutdownOutcome()))
        if (const auto v = readShutdownOutcome(state.value(FaceKey::shutdownOutcome())); v && v != m_outcome) {
            m_outcome = v;
            if (!arriving && v->count > 0)
                emit shutdownFailed(commandOutcomeOf(*v), v->over);
        }
    if (has(QStringLiteral("shutdown_request")))
        if (const auto v = readShutdownRequest(state.value(QStringLiteral("shutdown_request")))) {
            // A window arriving after this countdown's request failed shows the failure, and
            // why, as a window that was there shows it (until the countdown is cancelled or
            // another one starts).
            if (arriving && *v == QStringLiteral("failed") && m_outcome && m_outcome->count > 0)
                emit shutdownFailed(commandOutcomeOf(*m_outcome), m_outcome->over);
            m_shutdownRequest = v;
        }
    if (has(FaceKey::unseen()))
        if (const auto v = readUnseen(state.value(FaceKey::unseen())); v && v != m_unseen) {
            m_unseen = v;
            // Every window shows the last of them, as the window that was there when it came.
            if (v->count > 0)
                emit unseenSecondsFound(unseenSecondsOf(*v));
        }
}

void RemoteBell::applyPorts(const QVariantMap& state, bool arriving)
{
    bool changed = arriving;
    if (state.contains(QStringLiteral("ports")))
        if (const auto v = readTexts(state.value(QStringLiteral("ports"))); v && v != m_ports) {
            m_ports = v;
            changed = true;
        }
    if (state.contains(QStringLiteral("port_descriptions")))
        if (const auto v = readTexts(state.value(QStringLiteral("port_descriptions"))); v && v != m_portDescriptions) {
            m_portDescriptions = v;
            changed = true;
        }
    if (state.contains(QStringLiteral("port")))
        if (const auto v = bus::readText(state.value(QStringLiteral("port"))); v && v != m_port) {
            m_port = v;
            changed = true;
        }
    if (changed && m_ports && m_port)
        emit portsShown(*m_ports, m_portDescriptions.value_or(QStringList()), *m_port);
}

void RemoteBell::applySchedule(const QVariantMap& state, bool arriving)
{
    bool newRevision = false; // a revision said, and another than the one shown
    quint64 revision = m_revision.value_or(0);
    if (state.contains(QStringLiteral("revision")))
        if (const auto v = readAs<qulonglong>(state.value(QStringLiteral("revision")), "t")) {
            newRevision = !m_revision || *v != *m_revision;
            revision = *v;
        }
    bus::PeriodRows periods = m_periods;
    bus::ShutdownRow shutdown = m_shutdown;
    bus::DayOffRows holidays = m_holidays;
    if (state.contains(QStringLiteral("periods")))
        if (const auto v = readAs<bus::PeriodRows>(state.value(QStringLiteral("periods")), "a(ssssy)"))
            periods = *v;
    if (state.contains(QStringLiteral("shutdown")))
        if (const auto v = readAs<bus::ShutdownRow>(state.value(QStringLiteral("shutdown")), "(ssby)"))
            shutdown = *v;
    if (state.contains(QStringLiteral("holidays")))
        if (const auto v = readAs<bus::DayOffRows>(state.value(QStringLiteral("holidays")), "a(sss)"))
            holidays = *v;
    if (!newRevision && !arriving)
        return;
    // What no editor could send is not shown either: the board keeps what it showed.
    if (const QString malformed = malformedSave(periods, shutdown, holidays); !malformed.isEmpty()) {
        qWarning("the bell service's schedule is not taken: %s", qPrintable(malformed));
        return;
    }
    m_periods = periods;
    m_shutdown = shutdown;
    m_holidays = holidays;
    m_revision = revision;
    emit scheduleChanged(revision, m_periods, m_shutdown, m_holidays);
}

// ---------------------------------------------------------------- calls

void RemoteBell::watch(const QDBusPendingCall& call, Answer answer)
{
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(watcher->reply());
    });
}

void RemoteBell::callBus(const QString& method, const QList<QVariant>& arguments, Answer answer)
{
    if (!m_bus.isConnected()) {
        // No bus at all (none where it should be, or it went): answered as a call that failed.
        const QDBusMessage none = QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                                            QStringLiteral("no system bus: ") + m_bus.lastError().message());
        QTimer::singleShot(0, this, [answer = std::move(answer), none] { answer(none); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
    call.setArguments(arguments);
    watch(m_bus.asyncCall(call, kCallTimeoutMs), std::move(answer));
}

void RemoteBell::callService(const QString& method, const QList<QVariant>& arguments, bool authorised, Answer answer)
{
    if (m_owner.isEmpty() || !m_bus.isConnected()) {
        // Answered on the next pass of the event loop, as any answer is.
        const QDBusMessage none = QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                                            QStringLiteral("the bell service is not running"));
        QTimer::singleShot(0, this, [answer = std::move(answer), none] { answer(none); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_owner, bus::objectPath(), bus::interfaceName(), method);
    call.setArguments(arguments);
    // A change may need an administrator's password, which a polkit agent asks for.
    call.setInteractiveAuthorizationAllowed(authorised);
    watch(m_bus.asyncCall(call, authorised ? kAuthorisedCallTimeoutMs : kCallTimeoutMs), std::move(answer));
}

bool RemoteBell::isNotAllowed(const QString& error)
{
    return error == bus::Error::notAuthorized() || error == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")
        || error == QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
}

bool RemoteBell::isUnreachable(const QString& error)
{
    return error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")
        || error == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
        || error == QStringLiteral("org.freedesktop.DBus.Error.Timeout")
        || error == QStringLiteral("org.freedesktop.DBus.Error.Disconnected")
        || error == QStringLiteral("org.freedesktop.DBus.Error.NoServer")
        || error == QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
}

void RemoteBell::sayFailure(const QDBusMessage& reply, const QString& notAllowed)
{
    const QString error = reply.errorName();
    if (isNotAllowed(error))
        emit refused(notAllowed);
    else if (isUnreachable(error))
        emit refused(Texts::actionNotDelivered(reply.errorMessage()));
    else
        emit refused(Texts::serviceRefused(reply.errorMessage()));
}

void RemoteBell::saveSchedule(quint64 revision, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                              const bus::DayOffRows& holidays)
{
    callService(QStringLiteral("SaveSchedule"),
                { QVariant::fromValue(qulonglong(revision)), QVariant::fromValue(periods), QVariant::fromValue(shutdown),
                  QVariant::fromValue(holidays) },
                true, [this](const QDBusMessage& reply) {
                    SaveOutcome outcome;
                    const QString error = reply.errorName();
                    if (reply.type() == QDBusMessage::ReplyMessage) {
                        outcome.kind = SaveOutcome::Kind::Saved;
                        outcome.revision = reply.arguments().value(0).toULongLong();
                        outcome.notices = reply.arguments().value(1).toStringList();
                    } else if (isNotAllowed(error)) {
                        outcome.kind = SaveOutcome::Kind::NotAllowed;
                    } else if (error == bus::Error::outOfDate()) {
                        outcome.kind = SaveOutcome::Kind::OutOfDate;
                    } else if (error == bus::Error::notSaved()) {
                        outcome.kind = SaveOutcome::Kind::NotSaved;
                    } else if (isUnreachable(error)) {
                        outcome.kind = SaveOutcome::Kind::Unreachable;
                    } else {
                        outcome.kind = SaveOutcome::Kind::Refused;
                    }
                    if (outcome.kind != SaveOutcome::Kind::Saved)
                        outcome.why = reply.errorMessage().left(bus::kMaxFaceText);
                    emit saveAnswered(outcome);
                });
}

void RemoteBell::choosePort(const QString& path)
{
    callService(QStringLiteral("ChoosePort"), { path }, true, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return; // the state says the port
        // The chooser shows the port in use again.
        if (m_ports && m_port)
            emit portsShown(*m_ports, m_portDescriptions.value_or(QStringList()), *m_port);
        if (reply.errorName() == bus::Error::notSaved())
            emit portNotSaved();
        else
            sayFailure(reply, Texts::portNotAllowed(m_user));
    });
}

void RemoteBell::listPorts()
{
    const quint64 generation = m_generation;
    callService(QStringLiteral("ListPorts"), {}, false, [this, generation](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || generation != m_generation)
            return; // the state's list stands (the service busy, away, or another one now)
        const QList<QVariant> args = reply.arguments();
        const std::optional<QStringList> ports = args.size() == 2 ? readTexts(args.at(0)) : std::nullopt;
        const std::optional<QStringList> descriptions = args.size() == 2 ? readTexts(args.at(1)) : std::nullopt;
        if (reply.signature() != QStringLiteral("asas") || !ports || !descriptions || ports->isEmpty()
            || ports->size() != descriptions->size()) {
            qWarning("the bell service's list of ports is not taken (%s)", qPrintable(reply.signature()));
            return;
        }
        m_ports = ports;
        m_portDescriptions = descriptions;
        if (m_port)
            emit portsShown(*m_ports, *m_portDescriptions, *m_port);
    });
}

void RemoteBell::cancelShutdown()
{
    callService(QStringLiteral("CancelShutdown"), {}, false, [this](const QDBusMessage& reply) {
        // No countdown to cancel (it ended meanwhile): nothing to say.
        if (reply.type() != QDBusMessage::ReplyMessage && reply.errorName() != bus::Error::noCountdown())
            sayFailure(reply, Texts::shutdownNotAllowed(m_user));
    });
}

void RemoteBell::shutDownNow()
{
    callService(QStringLiteral("ShutDownNow"), {}, false, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage && reply.errorName() != bus::Error::noCountdown())
            sayFailure(reply, Texts::shutdownNotAllowed(m_user));
    });
}

void RemoteBell::readRecord(const QDateTime& since, bool userAsked, std::function<void(const RecordAnswer&)> answer)
{
    const qint64 from = since.isValid() ? std::clamp<qint64>(since.toSecsSinceEpoch(), 0, bus::kMaxRecordSince) : 0;
    callService(QStringLiteral("GetRecord"), { QVariant::fromValue(qlonglong(from)), QVariant::fromValue(uint(bus::kMaxRecordEntries)) },
                userAsked, [answer = std::move(answer)](const QDBusMessage& reply) {
                    RecordAnswer got;
                    const QString error = reply.errorName();
                    if (reply.type() == QDBusMessage::ReplyMessage) {
                        // Only what the call answers with is taken: entries, no more than asked for.
                        const QStringList lines = reply.arguments().value(0).toStringList();
                        if (reply.signature() != QStringLiteral("asb") || lines.size() > qsizetype(bus::kMaxRecordEntries)) {
                            got.kind = RecordAnswer::Kind::Refused;
                            got.why = QStringLiteral("the answer is not a record (%1)").arg(reply.signature());
                        } else {
                            got.lines = lines;
                        }
                    } else if (isNotAllowed(error)) {
                        got.kind = RecordAnswer::Kind::NotAllowed;
                    } else if (isUnreachable(error)) {
                        got.kind = RecordAnswer::Kind::Unreachable;
                    } else {
                        got.kind = RecordAnswer::Kind::Refused;
                    }
                    if (got.kind != RecordAnswer::Kind::Read && got.why.isEmpty())
                        got.why = reply.errorMessage().left(bus::kMaxFaceText);
                    answer(got);
                });
}

// ---------------------------------------------------------------- held presses

RemoteBell::Press& RemoteBell::pressOf(RingSource source)
{
    return m_presses[source == RingSource::LineTest ? 1 : 0];
}

void RemoteBell::pressDown(RingSource source)
{
    if (source == RingSource::Schedule)
        return;
    Press& press = pressOf(source);
    if (press.active()) {
        press.released = false; // pressed again before the first press was answered: one press
        return;
    }
    press = {};
    press.asking = true;
    press.generation = m_generation;
    const QString kind = source == RingSource::LineTest ? QStringLiteral("test") : QStringLiteral("emergency");
    callService(QStringLiteral("Press"), { kind }, false, [this, source, generation = m_generation](const QDBusMessage& reply) {
        Press& press = pressOf(source);
        const bool ours = press.asking && press.generation == generation;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (ours)
                press = {};
            sayFailure(reply, Texts::ringNotAllowed(m_user));
            return;
        }
        const quint32 id = reply.arguments().value(0).toUInt();
        if (!ours || press.released || generation != m_generation) {
            // Released before the answer came (or the service is another one now): let go.
            if (ours)
                press = {};
            if (generation == m_generation)
                callService(QStringLiteral("Release"), { QVariant::fromValue(uint(id)) }, false, [](const QDBusMessage&) {});
            return;
        }
        press.asking = false;
        press.id = id;
        if (!m_renew.isActive())
            m_renew.start();
    });
}

void RemoteBell::pressUp(RingSource source)
{
    if (source == RingSource::Schedule)
        return;
    Press& press = pressOf(source);
    if (press.asking) {
        press.released = true;
        return;
    }
    if (press.id == 0)
        return; // a release with no press does nothing
    const uint id = press.id;
    press = {};
    callService(QStringLiteral("Release"), { QVariant::fromValue(id) }, false, [](const QDBusMessage&) {});
    if (pressesHeld() == 0)
        m_renew.stop();
}

void RemoteBell::renewPresses()
{
    for (int i = 0; i < int(m_presses.size()); ++i) {
        if (m_presses[size_t(i)].id == 0)
            continue;
        const quint32 id = m_presses[size_t(i)].id;
        callService(QStringLiteral("Renew"), { QVariant::fromValue(uint(id)) }, false, [this, i, id](const QDBusMessage& reply) {
            Press& press = m_presses[size_t(i)];
            // The service no longer holds it (it let go after a stall, or started again).
            if (reply.type() != QDBusMessage::ReplyMessage && press.id == id)
                press = {};
        });
    }
    if (pressesHeld() == 0)
        m_renew.stop();
}

} // namespace orvana
