// The window's link to the bell service (RemoteBell) against a stand-in service on a private bus
// of the test's own: whom it believes, what it takes, how it follows the service away and back,
// how a held press lives over the bus, and that no call waits on the window's thread.
#include "bell_service_standin.h"
#include "service/face_state.h"
#include "texts/face_texts.h"
#include "ui/remote/remote_bell.h"

#include <QDBusArgument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

using namespace orvana;
using namespace orvana::test;

namespace {

using Phase = WindowPresence::Phase;

// Builds a complete, well-formed GetState answer, which the tests then alter key by key. Several
// checks rest on its values: revision 7, the clock at 7:59:58, port /dev/ttyS0, and 24 period rows
// of which the first alone has an hour set. The ring, line, countdown and presence are
// default-made, so a window that takes this state as it stands reports none of them as under way.
QVariantMap wholeState()
{
    bus::PeriodRows periods;
    for (int p = 1; p <= 24; ++p)
        periods.append({ p == 1 ? QStringLiteral("8") : QStringLiteral("no"), QStringLiteral("00"), QStringLiteral("3"),
                         QStringLiteral("4"), 0x1F });
    return {
        { QStringLiteral("revision"), QVariant::fromValue(qulonglong(7)) },
        { QStringLiteral("periods"), QVariant::fromValue(periods) },
        { QStringLiteral("shutdown"), QVariant::fromValue(bus::ShutdownRow { QStringLiteral("no"), QStringLiteral("no"), false, 0x7F }) },
        { QStringLiteral("holidays"), QVariant::fromValue(bus::DayOffRows {}) },
        { QStringLiteral("ports"), QStringList { QStringLiteral("/dev/ttyS0") } },
        { QStringLiteral("port_descriptions"), QStringList { QStringLiteral("serial port 1") } },
        { QStringLiteral("port"), QStringLiteral("/dev/ttyS0") },
        { QStringLiteral("next_bell_text"), QStringLiteral("next: 8:00:00") },
        { QStringLiteral("clock_synchronised"), QStringLiteral("yes") },
        { bus::FaceKey::clock(), QStringLiteral("7:59:58") },
        { bus::FaceKey::shutdownTime(), QStringLiteral("no:no:00") },
        { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire {}) },
        { bus::FaceKey::ringCycle(), QVariant::fromValue(bus::RingWire {}) },
        { bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire {}) },
        { bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire {}) },
        { bus::FaceKey::shutdownStarted(), QVariant::fromValue(bus::ShutdownStartWire {}) },
        { bus::FaceKey::shutdownOutcome(), QVariant::fromValue(bus::ShutdownOutcomeWire {}) },
        { bus::FaceKey::unseen(), QVariant::fromValue(bus::UnseenWire {}) },
        { bus::FaceKey::lineFault(), QVariant::fromValue(bus::LineFaultWire {}) },
    };
}

// A structure of the wrong types, as a sender that does not keep to the interface would send.
QVariant wrongStructure()
{
    // Six integers are as many values as the tests here give a RingWire, so the difference lies in
    // the types of the fields and not in their number.
    QDBusArgument arg;
    arg.beginStructure();
    arg << 1 << 2 << 3 << 4 << 5 << 6;
    arg.endStructure();
    return QVariant::fromValue(arg);
}

// What a window would show: every value signal of the link, counted.
struct Shown {
    // A spy records from the moment it is made, so where this is built decides what the counts
    // mean. Built right after startBell(), before the event loop runs, it also catches what the
    // first state brings; built after reached(), it counts from zero what comes later.
    explicit Shown(RemoteBell& bell)
        : clock(&bell, &RemoteBell::clockChanged)
        , ring(&bell, &RemoteBell::ringCycleTicked)
        , line(&bell, &RemoteBell::lineSwitched)
        , countdownStarted(&bell, &RemoteBell::countdownStarted)
        , countdownTicked(&bell, &RemoteBell::countdownTicked)
        , countdownCancelled(&bell, &RemoteBell::countdownCancelled)
        , shutdownStarted(&bell, &RemoteBell::shutdownStarted)
        , shutdownFailed(&bell, &RemoteBell::shutdownFailed)
        , unseen(&bell, &RemoteBell::unseenSecondsFound)
        , fault(&bell, &RemoteBell::lineFaultChanged)
        , presence(&bell, &RemoteBell::presenceStarted)
        , ports(&bell, &RemoteBell::portsShown)
        , schedule(&bell, &RemoteBell::scheduleChanged)
        , refused(&bell, &RemoteBell::refused)
        , storeNotice(&bell, &RemoteBell::storeNoticeSaid)
        , scheduleState(&bell, &RemoteBell::scheduleStateSaid)
        , recordFault(&bell, &RemoteBell::recordFaultChanged)
    {
    }
    // Goes through all(), so the entries in `refused` stay after a clear().
    void clear()
    {
        for (QSignalSpy* spy : all())
            spy->clear();
    }
    // Adds up the 16 spies of all(). A refusal is not part of the sum, which lets a test ask for a
    // total of 0 while one refusal has been said, as for an owner of another user.
    int total()
    {
        int n = 0;
        for (QSignalSpy* spy : all())
            n += int(spy->size());
        return n;
    }
    // Leaves out `refused` on purpose of the callers: clear() and total() deal with values shown,
    // not with answers to an action. A spy added to this struct must be added here too, or both of
    // them will miss it.
    QList<QSignalSpy*> all()
    {
        return { &clock, &ring, &line, &countdownStarted, &countdownTicked, &countdownCancelled, &shutdownStarted,
                 &shutdownFailed, &unseen, &fault, &presence, &ports, &schedule, &storeNotice, &scheduleState, &recordFault };
    }
    // Gives the phases in the order they were signalled, so that a test can compare the sequence
    // and not just the count.
    QList<Phase> phases() const
    {
        QList<Phase> out;
        for (const QList<QVariant>& args : presence)
            out << args.at(0).value<Phase>();
        return out;
    }
    // Members are initialised in this order whatever the constructor's list says; keep the two in
    // step.
    QSignalSpy clock, ring, line, countdownStarted, countdownTicked, countdownCancelled, shutdownStarted, shutdownFailed,
        unseen, fault, presence, ports, schedule, refused, storeNotice, scheduleState, recordFault;
};

} // namespace

class TestRemoteBell : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<BellServiceStandIn> m_service;
    std::unique_ptr<RemoteBell> m_bell;
    // Goes up by one for each run and becomes part of the connection names. QtDBus keeps
    // connections by name for the whole process, so a name used twice would bring back the
    // connection of an earlier run, on a bus that is gone.
    int m_run = 0;

    // The link, on a connection of its own, believing the test's own user.
    RemoteBell& startBell(uint serviceUid = getuid())
    {
        // The name "face" with the run number is also how the forging test finds this connection
        // again to learn its address on the bus; change it in both places.
        m_bell = std::make_unique<RemoteBell>(m_bus->connect(QStringLiteral("face%1").arg(m_run)), serviceUid);
        // At 100 ms a held press is renewed several times within the 5 s a QTRY_ macro waits by
        // default, and a wait of 400 ms spans about four renewals, long enough to show that they
        // have ended.
        m_bell->setRenewInterval(100);
        m_bell->start();
        return *m_bell;
    }
    // For tests that begin with the link already up. The first state has been taken when this
    // returns, so spies attached afterwards do not see it.
    RemoteBell& reached()
    {
        RemoteBell& bell = startBell();
        // On failure a QTRY_ macro leaves its function with a bare `return;`, which does not
        // compile in a function that returns a reference. The lambda takes that return; the
        // failure is still recorded, but the calling test goes on with a link that was not
        // reached.
        [&] { QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Reached); }();
        return bell;
    }

private slots:
    // The state is filled in before own() takes the service's name, since a link that finds the
    // name owned may ask for the state at once. A QVERIFY that fails here keeps the test function
    // from running.
    void init()
    {
        ++m_run;
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->started(), "dbus-daemon did not start");
        m_service = std::make_unique<BellServiceStandIn>(*m_bus, QStringLiteral("service%1").arg(m_run));
        m_service->state = wholeState();
        QVERIFY(m_service->own());
    }

    // Runs after a failed test too. The order is the reverse of the making: the link goes first,
    // so it does not see its service leave, and the bus goes last, when no one is connected
    // through these objects any more.
    void cleanup()
    {
        m_bell.reset();
        m_service.reset();
        m_bus.reset();
    }

    // ---------------------------------------------------------------- whom it believes

    void believesOnlyTheServiceNotOtherSenders()
    {
        // Two forged words are sent, one broadcast and one addressed to the window's connection,
        // because the second reaches it whatever it has subscribed to. Both must be counted as
        // ignored before the true service speaks, so the checks after that cannot pass merely
        // because the forgeries were still on their way.
        RemoteBell& bell = startBell();
        Shown shown(bell);
        QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Reached);
        QCOMPARE(shown.clock.last().at(0).toString(), QStringLiteral("7:59:58"));
        QDBusConnection forger = m_bus->connect(QStringLiteral("forger%1").arg(m_run));
        const QVariantMap forged { { bus::FaceKey::clock(), QStringLiteral("23:59:59") },
                                   { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 1, 5, 0 }) },
                                   { bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 1, true, 0 }) } };
        BellServiceStandIn::forge(forger, forged); // to everyone
        // Made from a name alone, this is a handle on the connection startBell() opened, not a new
        // one; baseService() gives the unique name the bus assigned to it.
        const QDBusConnection faceConnection(QStringLiteral("face%1").arg(m_run));
        BellServiceStandIn::forge(forger, forged, faceConnection.baseService()); // to the window alone
        QTRY_COMPARE(bell.signalsIgnored(), 2);
        m_service->say({ { bus::FaceKey::clock(), QStringLiteral("7:59:59") } });
        // The first clock text came with the state and the second is the service's own 7:59:59. A
        // forged 23:59:59 taken as true would make it three.
        QTRY_COMPARE(shown.clock.size(), 2);
        QCOMPARE(shown.clock.last().at(0).toString(), QStringLiteral("7:59:59"));
        QCOMPARE(shown.presence.size(), 0);
        QCOMPARE(shown.line.size(), 0);
    }

    void believesNoOwnerOfAnotherUser()
    {
        RemoteBell& bell = startBell(getuid() + 1);
        Shown shown(bell);
        QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Impostor);
        m_service->say({ { bus::FaceKey::clock(), QStringLiteral("8:00:00") } });
        bell.pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(shown.refused.size(), 1);
        // Nothing marks the moment an ignored signal has arrived, so the test gives it 100 ms
        // before checking that nothing was shown.
        QTest::qWait(100);
        QCOMPARE(shown.total(), 0);
        QVERIFY(m_service->callsOf(QStringLiteral("Press")).isEmpty());
        QVERIFY(m_service->callsOf(QStringLiteral("GetState")).isEmpty());
    }

    // ---------------------------------------------------------------- away and back

    void followsTheServiceAwayAndBack()
    {
        // The line on and a countdown running are put into the first state, so that there is
        // something to take back when the service leaves. Shown is attached after that state was
        // taken: the one line signal counted below is the switching off.
        m_service->state.insert(bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 1, true, 0 }));
        m_service->state.insert(bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 2, true, 90, 1 }));
        RemoteBell& bell = reached();
        Shown shown(bell);
        QSignalSpy reach(&bell, &RemoteBell::reachChanged);
        m_service->disown();
        QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Away);
        // What it showed of the line and the countdown goes with it.
        QCOMPARE(shown.line.size(), 1);
        QCOMPARE(shown.line.last().at(0).value<LineSwitch>(), (LineSwitch { RingSource::EmergencyBell, false, PortFailure::None }));
        QCOMPARE(shown.countdownCancelled.size(), 1);
        bell.pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(shown.refused.size(), 1);
        // The expected words are made with an empty argument, so the comparison stops after 20
        // characters.
        QCOMPARE(shown.refused.last().at(0).toString().left(20), Texts::actionNotDelivered({}).left(20));

        shown.clear();
        // The service comes back with the line off and no countdown. That the list of Press calls
        // is still empty at the end shows that a press refused while it was away is dropped and
        // not sent on its return: a bell must not ring for a finger lifted long ago.
        m_service->state = wholeState();
        QVERIFY(m_service->own());
        QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Reached);
        // Back by itself, and everything said again.
        QCOMPARE(shown.clock.size(), 1);
        QCOMPARE(shown.schedule.size(), 1);
        QCOMPARE(shown.ports.size(), 1);
        QCOMPARE(shown.fault.size(), 1);
        QVERIFY(m_service->callsOf(QStringLiteral("Press")).isEmpty());
    }

    // The bus itself gone (its daemon killed): the service is away, what was shown of the bell
    // goes and nothing is asked of it; a bus at the same place again is connected to by itself,
    // and the service on it followed as at the start.
    void followsTheBusAwayAndBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A fixed socket path in a temporary directory, so that a second daemon can later be
        // started at the very address the link keeps trying.
        const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
        auto bus = std::make_unique<PrivateBus>(address);
        QVERIFY(bus->started());
        auto service = std::make_unique<BellServiceStandIn>(*bus, QStringLiteral("gone-service%1").arg(m_run));
        service->state = wholeState();
        service->state.insert(bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 1, true, 0 }));
        QVERIFY(service->own());
        QStringList names;
        // The link is given a way to make connections instead of one connection, since a
        // connection whose daemon has died does not come to life again. Each call uses a new name,
        // numbered 0, 1, 2 and so on, because QtDBus would answer a known name with the dead
        // connection.
        auto bell = std::make_unique<RemoteBell>(
            [&] {
                names << QStringLiteral("gone-face%1-%2").arg(m_run).arg(names.size());
                return QDBusConnection::connectToBus(address, names.last());
            },
            getuid());
        bell->setBusCheckInterval(100);
        Shown shown(*bell);
        bell->start();
        QTRY_COMPARE(bell->reach(), RemoteBell::Reach::Reached);
        QCOMPARE(shown.line.size(), 1);

        bus->kill();
        QTRY_COMPARE(bell->reach(), RemoteBell::Reach::Away);
        QCOMPARE(shown.line.last().at(0).value<LineSwitch>(), (LineSwitch { RingSource::EmergencyBell, false, PortFailure::None }));
        bell->pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(shown.refused.size(), 1);
        // No bus, then a bus without the service: away all the while, trying again.
        QTest::qWait(400);
        service.reset();
        bus = std::make_unique<PrivateBus>(address);
        QVERIFY(bus->started());
        QTest::qWait(400);
        QCOMPARE(bell->reach(), RemoteBell::Reach::Away);
        // At least three connections were asked for: the first, one or more tries while no bus was
        // there, and one to the new daemon. Being connected is not enough to be reached; with no
        // owner of the service's name the link stays away.
        QVERIFY(names.size() >= 3);

        shown.clear();
        service = std::make_unique<BellServiceStandIn>(*bus, QStringLiteral("back-service%1").arg(m_run));
        service->state = wholeState();
        QVERIFY(service->own());
        QTRY_COMPARE(bell->reach(), RemoteBell::Reach::Reached);
        QCOMPARE(shown.clock.size(), 1);
        QCOMPARE(shown.schedule.size(), 1);
        // A word sent after the return shows that signals are followed on the new connection, and
        // not just that the state was fetched once.
        service->say({ { bus::FaceKey::clock(), QStringLiteral("8:00:01") } });
        QTRY_COMPARE(shown.clock.size(), 2);
        QVERIFY(service->callsOf(QStringLiteral("Press")).isEmpty());
        // The link lets go of its connection before the names are removed from QtDBus, the failed
        // tries among them.
        bell.reset();
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
    }

    // ---------------------------------------------------------------- a window arriving late

    void aLateWindowShowsWhatIsUnderWay_data()
    {
        QTest::addColumn<bool>("underWay");
        QTest::newRow("a ring, the line, a countdown, the window up") << true;
        QTest::newRow("all of it over") << false;
    }

    // The link has no past to compare the first state with, so it must tell from the state alone
    // what is still going on. What is under way is signalled as if it began now, a countdown with
    // both its start and its present second; what has ended, a shutdown's outcome included, is not
    // told again.
    void aLateWindowShowsWhatIsUnderWay()
    {
        QFETCH(bool, underWay);
        QVariantMap& s = m_service->state;
        if (underWay) {
            s.insert(bus::FaceKey::ringCycle(), QVariant::fromValue(bus::RingWire { 1, 3, 5, 4, 2, 1 }));
            s.insert(bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 0, true, 0 }));
            s.insert(bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 2, true, 87, 4 }));
            // Phase 2 is a pop-up that has ended, so the window should be up: one Rising brings a
            // late window there, although three pop-ups and two fold-aways are counted.
            s.insert(bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 2, 3, 2 }));
        } else {
            s.insert(bus::FaceKey::ringCycle(), QVariant::fromValue(bus::RingWire { 3, 3, 5, 4, 0, 5 }));
            s.insert(bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 0, false, 0 }));
            s.insert(bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 3, false, 120, 5 }));
            s.insert(bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 0, 3, 3 }));
            s.insert(bus::FaceKey::shutdownStarted(), QVariant::fromValue(bus::ShutdownStartWire { 2, true }));
            s.insert(bus::FaceKey::shutdownOutcome(), QVariant::fromValue(bus::ShutdownOutcomeWire { 1, 0, 1, QStringLiteral("no"), true }));
        }
        RemoteBell& bell = startBell();
        Shown shown(bell);
        QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Reached);
        QCOMPARE(shown.ring.size(), underWay ? 1 : 0);
        QCOMPARE(shown.line.size(), underWay ? 1 : 0);
        QCOMPARE(shown.countdownStarted.size(), underWay ? 1 : 0);
        QCOMPARE(shown.countdownTicked.size(), underWay ? 1 : 0);
        QCOMPARE(shown.phases(), underWay ? QList<Phase> { Phase::Rising } : QList<Phase> {});
        // Nothing that reports an end may be signalled in either row, so a window opened later
        // does not announce yesterday's failed shutdown.
        QCOMPARE(shown.countdownCancelled.size() + shown.shutdownStarted.size() + shown.shutdownFailed.size(), 0);
        if (underWay) {
            const RingCycleState cycle = shown.ring.last().at(0).value<RingCycleState>();
            QCOMPARE(cycle.period, 3);
            QCOMPARE(cycle.tick, qint16(2));
            QCOMPARE(cycle.done, qint16(1));
            QCOMPARE(shown.countdownTicked.last().at(0).value<CountdownState>().seconds, qint16(87));
        }
    }

    // ---------------------------------------------------------------- what it takes

    void aValueNotAsItMustBeIsLeftOut_data()
    {
        // Each row is one key with one value that must be refused for its types, its range or its
        // size. A row shows that its value is left out, not where the limit lies.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        auto row = [](const char* name, const QString& key, const QVariant& value) { QTest::newRow(name) << key << value; };
        row("a ring of other types", bus::FaceKey::ringCycle(), wrongStructure());
        row("a ring phase out of range", bus::FaceKey::ringCycle(), QVariant::fromValue(bus::RingWire { 9, 1, 1, 1, 1, 0 }));
        row("a ring of period 40", bus::FaceKey::ringCycle(), QVariant::fromValue(bus::RingWire { 1, 40, 1, 1, 1, 0 }));
        row("a presence phase out of range", bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 7, 9, 9 }));
        row("a line switched by no one", bus::FaceKey::lineSwitch(), QVariant::fromValue(bus::LineSwitchWire { 5, true, 0 }));
        row("a countdown of 500 s", bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 1, true, 500, 1 }));
        row("a countdown said as nothing known", bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 8, true, 100, 1 }));
        row("a fault of no kind", bus::FaceKey::lineFault(), QVariant::fromValue(bus::LineFaultWire { 9, QStringLiteral("/dev/ttyS0"), {}, {}, false }));
        row("a fault naming a port of 3000 characters", bus::FaceKey::lineFault(),
            QVariant::fromValue(bus::LineFaultWire { 1, QString(3000, QLatin1Char('x')), {}, {}, false }));
        row("300 bells missed", bus::FaceKey::unseen(),
            QVariant::fromValue(bus::UnseenWire { 1, false, {}, {}, QStringList(300, QStringLiteral("8:00:00")), {}, {} }));
        row("a missed bell that is no clock text", bus::FaceKey::unseen(),
            QVariant::fromValue(bus::UnseenWire { 1, false, {}, {}, { QString(40, QLatin1Char('9')) }, {}, {} }));
        row("a shutdown that ended in no known way", bus::FaceKey::shutdownOutcome(),
            QVariant::fromValue(bus::ShutdownOutcomeWire { 1, 6, 1, {}, false }));
        row("a clock that is a number", bus::FaceKey::clock(), QVariant(5));
        row("a clock of 3000 characters", bus::FaceKey::clock(), QString(3000, QLatin1Char('8')));
        row("300 ports", QStringLiteral("ports"), QStringList(300, QStringLiteral("/dev/ttyS9")));
        row("a store notice of other types", bus::FaceKey::storeNotice(), wrongStructure());
        row("a store notice of 20000 characters", bus::FaceKey::storeNotice(),
            QVariant::fromValue(bus::StoreNoticeWire { 1, true, QString(20000, QLatin1Char('x')) }));
        row("a schedule state no one knows", bus::FaceKey::scheduleState(), QStringLiteral("ringing_twice"));
        row("a record fault of 3000 characters", QStringLiteral("record_fault"), QString(3000, QLatin1Char('x')));
        row("a record fault that is a number", QStringLiteral("record_fault"), QVariant(3));
        // The next two cases start from the good rows of wholeState() and spoil one thing: the
        // 24th period is removed, or the first one's hour "8" becomes "08". Whatever is refused is
        // therefore refused for that change.
        bus::PeriodRows short23 = qdbus_cast<bus::PeriodRows>(wholeState().value(QStringLiteral("periods")));
        short23.removeLast();
        row("a schedule of 23 periods", QStringLiteral("periods"), QVariant::fromValue(short23));
        bus::PeriodRows leadingZero = qdbus_cast<bus::PeriodRows>(wholeState().value(QStringLiteral("periods")));
        leadingZero[0].hour = QStringLiteral("08");
        row("an hour no list has", QStringLiteral("periods"), QVariant::fromValue(leadingZero));
    }

    // The bad word is followed by a good clock text from the same sender. The bus keeps one
    // sender's messages in order, so by the time the good one arrives the bad one has been dealt
    // with. The link must also stay reached: a bad value costs that value, not the connection.
    void aValueNotAsItMustBeIsLeftOut()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        RemoteBell& bell = reached();
        Shown shown(bell);
        QVariantMap bad { { key, value } };
        // The first state carried revision 7. Without a newer number the rows might go unshown for
        // not being a change, and their form would not be tested.
        if (key == QStringLiteral("periods"))
            bad.insert(QStringLiteral("revision"), QVariant::fromValue(qulonglong(8))); // as a change comes
        m_service->say(bad);
        m_service->say({ { bus::FaceKey::clock(), QStringLiteral("8:00:00") } });
        QTRY_COMPARE(shown.clock.size(), 1);
        QCOMPARE(shown.total(), 1);
        QCOMPARE(bell.reach(), RemoteBell::Reach::Reached);
    }

    // The service sends its phase with running counts of pop-ups and fold-aways, and the link
    // signals by the counts that have grown, not by the phase alone. So (1,1,0) then (2,1,0) gives
    // one Rising, and (1,1,0) to (1,2,0) would give another although the phase is the same.
    void thePresenceFollowsThePhasesStarted()
    {
        RemoteBell& bell = reached();
        Shown shown(bell);
        const auto say = [this](uchar phase, quint32 popUps, quint32 foldAways) {
            m_service->say({ { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { phase, popUps, foldAways }) } });
        };
        say(1, 1, 0); // a pop-up begins
        say(2, 1, 0); // it has ended
        say(1, 2, 0); // another, on a window in sight
        say(3, 2, 1); // a fold-away
        say(0, 2, 1);
        // From (0,2,1) to (1,3,2) both counts grew by one. The phase tells which came last: 1 is a
        // pop-up, so Sinking and then Rising. The next word, (0,4,3), is the other way round.
        say(1, 3, 2); // a fold-away and then a pop-up since the last word
        say(0, 4, 3); // a pop-up and then a fold-away
        m_service->say({ { bus::FaceKey::clock(), QStringLiteral("8:00:00") } });
        QTRY_COMPARE(shown.clock.size(), 1);
        QCOMPARE(shown.phases(), (QList<Phase> { Phase::Rising, Phase::Rising, Phase::Sinking, Phase::Sinking, Phase::Rising,
                                                 Phase::Rising, Phase::Sinking }));
    }

    // ---------------------------------------------------------------- held presses

    void aHeldPressIsRenewedAndReleased()
    {
        RemoteBell& bell = reached();
        bell.pressDown(RingSource::LineTest);
        QTRY_COMPARE(bell.pressesHeld(), 1);
        QTRY_VERIFY(m_service->callsOf(QStringLiteral("Renew")).size() >= 3);
        bell.pressUp(RingSource::LineTest);
        QTRY_COMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 1);
        QCOMPARE(m_service->callsOf(QStringLiteral("Press")).first().arguments(), QList<QVariant> { QStringLiteral("test") });
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).first().arguments().value(0).toUInt(), 1u);
        QVERIFY(m_service->presses.isEmpty());
        // Renewals end with it; a second release does nothing.
        const qsizetype renewals = m_service->callsOf(QStringLiteral("Renew")).size();
        bell.pressUp(RingSource::LineTest);
        QTest::qWait(400);
        QCOMPARE(m_service->callsOf(QStringLiteral("Renew")).size(), renewals);
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 1);
        QCOMPARE(bell.pressesHeld(), 0);
    }

    void aPressReleasedBeforeItsAnswerIsLetGoWhenItComes()
    {
        // A Release needs the number that comes with the answer to Press, so one let go within
        // these 300 ms cannot be released yet. The link has to remember it and send the Release
        // when the answer arrives, without a renewal in between.
        m_service->pressAnswerDelayMs = 300;
        RemoteBell& bell = reached();
        bell.pressDown(RingSource::EmergencyBell);
        bell.pressUp(RingSource::EmergencyBell);
        QTRY_COMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 1);
        QVERIFY(m_service->presses.isEmpty());
        QTest::qWait(300);
        QCOMPARE(m_service->callsOf(QStringLiteral("Renew")).size(), 0);
        QCOMPARE(m_service->callsOf(QStringLiteral("Press")).size(), 1);
        QCOMPARE(bell.pressesHeld(), 0);
    }

    void aPressDownAgainBeforeItsAnswerIsOnePress()
    {
        // Down, up and down again all fall within the 300 ms before the answer. The second down
        // takes back the pending release, so the service sees a single Press and no Release until
        // the button is really let go.
        m_service->pressAnswerDelayMs = 300;
        RemoteBell& bell = reached();
        bell.pressDown(RingSource::EmergencyBell);
        bell.pressUp(RingSource::EmergencyBell);
        bell.pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(bell.pressesHeld(), 1);
        QTest::qWait(200);
        QCOMPARE(m_service->callsOf(QStringLiteral("Press")).size(), 1);
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 0);
        bell.pressUp(RingSource::EmergencyBell);
        QTRY_VERIFY(m_service->presses.isEmpty());
    }

    void aPressTheServiceLetGoOfIsForgotten()
    {
        RemoteBell& bell = reached();
        bell.pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(bell.pressesHeld(), 1);
        // Clearing the list tells the window nothing by itself; it finds out when a renewal names
        // a press the service no longer has. From then on it must stop renewing, and lifting the
        // button sends no Release.
        m_service->presses.clear(); // as after a stall of more than 3 s
        QTRY_COMPARE(bell.pressesHeld(), 0);
        const qsizetype renewals = m_service->callsOf(QStringLiteral("Renew")).size();
        QTest::qWait(400);
        QCOMPARE(m_service->callsOf(QStringLiteral("Renew")).size(), renewals);
        bell.pressUp(RingSource::EmergencyBell);
        QTest::qWait(100);
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 0);
    }

    // The refused Press brought no number, so nothing counts as held and the later pressUp() has
    // nothing to release. The refusal reaches the user as words made with the user's name, not as
    // the service's error text.
    void aPressNotAllowedIsSaid()
    {
        m_service->answer = [](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("Press"))
                return std::nullopt;
            return call.createErrorReply(bus::Error::notAuthorized(), QStringLiteral("not allowed"));
        };
        RemoteBell& bell = reached();
        QSignalSpy refused(&bell, &RemoteBell::refused);
        bell.pressDown(RingSource::EmergencyBell);
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(refused.last().at(0).toString(), Texts::ringNotAllowed(bell.userName()));
        QCOMPARE(bell.pressesHeld(), 0);
        bell.pressUp(RingSource::EmergencyBell);
        QTest::qWait(100);
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 0);
    }

    void aPortNotAllowedIsSaidAndTheChooserShowsThePortInUse()
    {
        m_service->answer = [](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("ChoosePort"))
                return std::nullopt;
            return call.createErrorReply(bus::Error::notAuthorized(), QStringLiteral("not allowed"));
        };
        RemoteBell& bell = reached();
        Shown shown(bell);
        // The chooser already stands on the new port when the refusal comes. The link therefore
        // signals the ports once more, with the port in use, here still /dev/ttyS0, as the third
        // argument, and the window can set the chooser back.
        bell.choosePort(QStringLiteral("/dev/ttyUSB0"));
        QTRY_COMPARE(shown.refused.size(), 1);
        QCOMPARE(shown.refused.last().at(0).toString(), Texts::portNotAllowed(bell.userName()));
        QCOMPARE(shown.ports.size(), 1);
        QCOMPARE(shown.ports.last().at(2).toString(), QStringLiteral("/dev/ttyS0"));
        // An administrator's password may be asked for.
        QVERIFY(m_service->callsOf(QStringLiteral("ChoosePort")).first().isInteractiveAuthorizationAllowed());
    }

    // ---------------------------------------------------------------- the ports looked for again

    // Asked when the device panel opens; what comes back is shown only when it is a list of
    // ports with a word for each (a second look, answered well, shows that one alone).
    void thePortsAskedAgainAreShownOnlyWhenTheyAreAList_data()
    {
        // The row holds the arguments of the first ListPorts reply: the ports and, beside them,
        // one description for each. The rows that must be refused have no arguments, lists of
        // unequal length, empty lists, too many ports or values that are not lists.
        QTest::addColumn<QList<QVariant>>("firstAnswer");
        const QStringList two { QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0") };
        QTest::newRow("a list") << QList<QVariant> { two, QStringList { QStringLiteral("a"), QStringLiteral("b") } };
        QTest::newRow("nothing") << QList<QVariant> {};
        QTest::newRow("ports without their words") << QList<QVariant> { two, QStringList { QStringLiteral("a") } };
        QTest::newRow("no port") << QList<QVariant> { QStringList {}, QStringList {} };
        QTest::newRow("300 ports") << QList<QVariant> { QStringList(300, QStringLiteral("/dev/ttyS1")), QStringList(300, QStringLiteral("a")) };
        QTest::newRow("numbers") << QList<QVariant> { 1, 2 };
    }

    void thePortsAskedAgainAreShownOnlyWhenTheyAreAList()
    {
        QFETCH(QList<QVariant>, firstAnswer);
        const QStringList good { QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyACM0") };
        int asked = 0;
        m_service->answer = [&](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("ListPorts"))
                return std::nullopt;
            return ++asked == 1 ? call.createReply(firstAnswer)
                                : call.createReply({ good, QStringList { QStringLiteral("c"), QStringLiteral("d") } });
        };
        RemoteBell& bell = reached();
        Shown shown(bell);
        // Two looks in a row: the first gets the row's answer, the second a good list. A refused
        // first answer thus leaves one signal, a good one two, and in both cases the last list
        // shown is the second answer.
        bell.listPorts();
        bell.listPorts();
        // True for the row "a list" alone: 300 descriptions or one are not two, and a number turns
        // into an empty list.
        const bool taken = firstAnswer.size() == 2 && firstAnswer.at(1).toStringList().size() == 2;
        QTRY_COMPARE(shown.ports.size(), taken ? 2 : 1);
        QCOMPARE(shown.ports.last().at(0).toStringList(), good);
        QCOMPARE(shown.ports.last().at(2).toString(), QStringLiteral("/dev/ttyS0"));
        if (taken)
            QCOMPARE(shown.ports.first().at(0).toStringList(), firstAnswer.at(0).toStringList());
        // Anyone may look: no password is asked for.
        QVERIFY(!m_service->callsOf(QStringLiteral("ListPorts")).first().isInteractiveAuthorizationAllowed());
    }

    // ---------------------------------------------------------------- a save

    void aSaveIsAnsweredAsTheServiceAnswers_data()
    {
        using K = RemoteBell::SaveOutcome::Kind;
        // An empty error stands for a save that succeeds, and "gone" is this test's own mark for a
        // service that has left the bus, not the name of a D-Bus error. Two different errors lead
        // to NotAllowed: the service's own, and the standard one for an authorization that would
        // need a password.
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::newRow("saved") << QString() << int(K::Saved);
        QTest::newRow("not allowed") << bus::Error::notAuthorized() << int(K::NotAllowed);
        QTest::newRow("no password given") << QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")
                                           << int(K::NotAllowed);
        QTest::newRow("saved over meanwhile") << bus::Error::outOfDate() << int(K::OutOfDate);
        QTest::newRow("the store refused") << bus::Error::notSaved() << int(K::NotSaved);
        QTest::newRow("malformed") << bus::Error::malformed() << int(K::Refused);
        QTest::newRow("the service gone") << QStringLiteral("gone") << int(K::Unreachable);
    }

    void aSaveIsAnsweredAsTheServiceAnswers()
    {
        QFETCH(QString, error);
        QFETCH(int, kind);
        // An administrator's password takes its time: the answer comes later, and the window's
        // thread (which the stand-in shares here) goes on meanwhile.
        QList<QDBusMessage> waiting;
        m_service->answer = [&](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("SaveSchedule"))
                return std::nullopt;
            call.setDelayedReply(true);
            waiting.append(call);
            return QDBusMessage(); // answered below
        };
        RemoteBell& bell = reached();
        QSignalSpy answered(&bell, &RemoteBell::saveAnswered);
        if (error == QStringLiteral("gone")) {
            // The link must know that the service is away before the save is tried; the outcome is
            // then Unreachable, and the part that waits for a call is skipped.
            m_service->disown();
            QTRY_COMPARE(bell.reach(), RemoteBell::Reach::Away);
        }
        const auto state = wholeState();
        // The 7 is the revision the edited schedule was based on. It travels with the save, so
        // that the service can tell when someone else has saved in between and answer that the
        // schedule is out of date.
        bell.saveSchedule(7, qdbus_cast<bus::PeriodRows>(state.value(QStringLiteral("periods"))),
                          qdbus_cast<bus::ShutdownRow>(state.value(QStringLiteral("shutdown"))), {});
        if (error != QStringLiteral("gone")) {
            QTRY_COMPARE(waiting.size(), 1);
            // A timer of 20 ms could fire about 15 times in the 300 ms; 5 are enough for the
            // check, which leaves room for a slow machine. A call that blocked the thread would
            // leave the count far below that.
            int ticks = 0;
            QTimer beat;
            connect(&beat, &QTimer::timeout, [&] { ++ticks; });
            beat.start(20);
            QTest::qWait(300);
            QVERIFY2(ticks >= 5, "the window's thread stood still while the save waited");
            QCOMPARE(answered.size(), 0);
            const QDBusMessage call = waiting.first();
            QVERIFY(call.isInteractiveAuthorizationAllowed());
            QCOMPARE(call.arguments().value(0).toULongLong(), 7ull);
            // The answer goes out on the service's own connection, since the link takes words from
            // that sender. Success carries the new revision, 9, and the notices; an error carries
            // its name, which decides the kind, and its text, which comes back as `why`.
            m_service->connection().send(error.isEmpty()
                                             ? call.createReply({ QVariant::fromValue(qulonglong(9)), QStringList { QStringLiteral("period 2 off") } })
                                             : call.createErrorReply(error, QStringLiteral("the service's words")));
        }
        QTRY_COMPARE(answered.size(), 1);
        const auto outcome = answered.last().at(0).value<RemoteBell::SaveOutcome>();
        QCOMPARE(int(outcome.kind), kind);
        if (error.isEmpty()) {
            QCOMPARE(outcome.revision, 9ull);
            QCOMPARE(outcome.notices, QStringList { QStringLiteral("period 2 off") });
        } else if (error != QStringLiteral("gone")) {
            QCOMPARE(outcome.why, QStringLiteral("the service's words"));
        }
    }
};

// No widget is made here, so a QCoreApplication is enough: it gives QtDBus and the timers their
// event loop, and the test runs without a display.
QTEST_GUILESS_MAIN(TestRemoteBell)
#include "tst_remote_bell.moc"
