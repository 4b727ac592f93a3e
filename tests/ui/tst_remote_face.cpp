// The windows as the bell service's face (RemoteFace), against a stand-in service on a private
// bus: the board follows every save, the editor keeps this user's edits, a refused save says why
// and keeps them, the service away is a fault where the line's faults are shown, and hiding or
// leaving concerns this window alone. The window's own slides and pop-ups run on virtual time.
#include "bell_service_standin.h"
#include "harness.h"
#include "record/today_bells.h"
#include "service/face_state.h"
#include "texts/face_texts.h"
#include "texts/store_notice.h"
#include "texts/texts.h"
#include "ui/remote/remote_bell.h"
#include "ui/remote/remote_face.h"
#include "ui/today_window.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

#include <memory>

using namespace orvana;
using namespace orvana::test;

namespace {

bus::PeriodRows periodsWithFirstAt(const QString& hour)
{
    bus::PeriodRows periods;
    for (int p = 1; p <= 24; ++p)
        periods.append({ p == 1 ? hour : QStringLiteral("no"), QStringLiteral("00"), QStringLiteral("3"), QStringLiteral("4"), 0x7F });
    return periods;
}

QVariantMap scheduleState(quint64 revision, const QString& firstHour)
{
    return {
        { QStringLiteral("revision"), QVariant::fromValue(qulonglong(revision)) },
        { QStringLiteral("periods"), QVariant::fromValue(periodsWithFirstAt(firstHour)) },
        { QStringLiteral("shutdown"), QVariant::fromValue(bus::ShutdownRow { QStringLiteral("no"), QStringLiteral("no"), false, 0x7F }) },
        { QStringLiteral("holidays"), QVariant::fromValue(bus::DayOffRows {}) },
    };
}

QVariantMap wholeState()
{
    QVariantMap state = scheduleState(7, QStringLiteral("8"));
    state.insert(QStringLiteral("ports"), QStringList { QStringLiteral("/dev/ttyS0") });
    state.insert(QStringLiteral("port_descriptions"), QStringList { QStringLiteral("serial port 1") });
    state.insert(QStringLiteral("port"), QStringLiteral("/dev/ttyS0"));
    state.insert(bus::FaceKey::clock(), QStringLiteral("7:59:58"));
    state.insert(bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire {}));
    state.insert(bus::FaceKey::lineFault(), QVariant::fromValue(bus::LineFaultWire {}));
    return state;
}

QString boardText(MainWindow& f, int period)
{
    return f.period(period).boardSlot->caption();
}

} // namespace

class TestRemoteFace : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<BellServiceStandIn> m_service;
    std::unique_ptr<Harness> m_h;
    std::unique_ptr<RemoteBell> m_bell;
    std::unique_ptr<RemoteFace> m_face;
    int m_run = 0;

    MainWindow& form() { return m_h->form(); }

    // The window started as the service's face, popped up, with the service's state shown.
    MainWindow& startFace()
    {
        m_h->trayWindow = std::make_unique<TrayWindow>(m_h->platform);
        [&] { QVERIFY(m_h->trayWindow->Load()); }();
        m_bell = std::make_unique<RemoteBell>(m_bus->connect(QStringLiteral("face%1").arg(m_run)), getuid());
        m_face = std::make_unique<RemoteFace>(*m_h->trayWindow, *m_bell);
        m_face->start();
        [&] { QTRY_COMPARE(m_bell->reach(), RemoteBell::Reach::Reached); }();
        m_h->advanceMs(2000); // the pop-up
        return form();
    }

    // The editor's save and cancel pictures, as the user presses them.
    void pressSave() { emit form().saveRequested(); }
    void pressCancel() { emit form().cancelRequested(); }
    QList<ScriptedMessageBoxes::Shown> notices() const
    {
        QList<ScriptedMessageBoxes::Shown> out;
        for (const auto& shown : m_h->messages.shown)
            if (shown.kind == QStringLiteral("notice") && !shown.text.isEmpty())
                out << shown;
        return out;
    }

private slots:
    void init()
    {
        ++m_run;
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->started(), "dbus-daemon did not start");
        m_service = std::make_unique<BellServiceStandIn>(*m_bus, QStringLiteral("service%1").arg(m_run));
        m_service->state = wholeState();
        QVERIFY(m_service->own());
        m_h = std::make_unique<Harness>();
    }

    void cleanup()
    {
        m_face.reset();
        m_bell.reset();
        m_h.reset();
        m_service.reset();
        m_bus.reset();
    }

    void theWindowSaysItShowsTheService()
    {
        MainWindow& f = startFace();
        QCOMPARE(f.wishLabel->caption(), Texts::showsTheService());
        QCOMPARE(boardText(f, 1), QStringLiteral("8:00:00"));
        QCOMPARE(f.clockLabel->caption(), QStringLiteral("7:59:58"));
        QVERIFY(f.isVisible());
        // A service that answers at once was never away: nothing is announced.
        QCOMPARE(m_h->announced.size(), 0);
        QVERIFY(f.lineFaultLine->isHidden());
    }

    // ---------------------------------------------------------------- the schedule

    void aSaveFromElsewhereIsOnTheBoardAndTheEditsStay()
    {
        MainWindow& f = startFace();
        f.period(2).hourSelector->setCurrentText(QStringLiteral("10")); // this user's edit
        m_service->say(scheduleState(8, QStringLiteral("9")));          // another's save
        QTRY_COMPARE(boardText(f, 1), QStringLiteral("9:00:00"));
        QCOMPARE(f.period(2).hourSelector->currentText(), QStringLiteral("10"));
        QCOMPARE(m_face->editorRevision(), 7ull);

        // Its save is made against the schedule it was edited on: refused, said, and the next
        // save overwrites knowingly.
        m_service->answer = [](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("SaveSchedule") || call.arguments().value(0).toULongLong() == 8)
                return std::nullopt;
            return call.createErrorReply(bus::Error::outOfDate(), QStringLiteral("changed since"));
        };
        pressSave();
        QTRY_COMPARE(notices().size(), 1);
        QCOMPARE(notices().last().text, Texts::saveOutOfDate());
        QCOMPARE(f.period(2).hourSelector->currentText(), QStringLiteral("10"));
        pressSave();
        QTRY_COMPARE(m_service->callsOf(QStringLiteral("SaveSchedule")).size(), 2);
        const QDBusMessage second = m_service->callsOf(QStringLiteral("SaveSchedule")).last();
        QCOMPARE(second.arguments().value(0).toULongLong(), 8ull);
        const auto sent = qdbus_cast<bus::PeriodRows>(second.arguments().value(1));
        QCOMPARE(sent.value(0).hour, QStringLiteral("8")); // the editor's rows, as edited on revision 7
        QCOMPARE(sent.value(1).hour, QStringLiteral("10"));

        // Saved: the service's word brings the saved schedule into the editor too.
        auto saved = scheduleState(9, QStringLiteral("8"));
        saved.insert(QStringLiteral("periods"), QVariant::fromValue(sent));
        m_service->say(saved);
        QTRY_COMPARE(boardText(f, 2), QStringLiteral("10:00:00"));
        QTRY_COMPARE(m_face->editorRevision(), 9ull);
        QCOMPARE(notices().size(), 1);
    }

    void aRefusedSaveKeepsTheEditsAndSaysWhy_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("said");
        QTest::newRow("not allowed") << bus::Error::notAuthorized() << QStringLiteral("saveNotAllowed");
        QTest::newRow("the store refused") << bus::Error::notSaved() << Texts::saveNotTaken(QStringLiteral("disk full"));
        QTest::newRow("no service") << QString() << QStringLiteral("saveNotDelivered");
    }

    void aRefusedSaveKeepsTheEditsAndSaysWhy()
    {
        QFETCH(QString, error);
        QFETCH(QString, said);
        MainWindow& f = startFace();
        m_service->answer = [error](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("SaveSchedule"))
                return std::nullopt;
            return call.createErrorReply(error, QStringLiteral("disk full"));
        };
        if (error.isEmpty()) {
            m_service->disown();
            QTRY_COMPARE(m_bell->reach(), RemoteBell::Reach::Away);
        }
        f.period(3).hourSelector->setCurrentText(QStringLiteral("11"));
        f.period(3).countField->setText(QStringLiteral("2"));
        pressSave();
        QTRY_COMPARE(notices().size(), 1);
        const QString text = notices().last().text;
        if (said == QStringLiteral("saveNotAllowed"))
            QCOMPARE(text, Texts::saveNotAllowed(m_bell->userName()));
        else if (said == QStringLiteral("saveNotDelivered"))
            QVERIFY2(text.startsWith(Texts::saveNotDelivered({}).section(QLatin1Char('('), 0, 0)), qPrintable(text));
        else
            QCOMPARE(text, said);
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("11"));
        QCOMPARE(f.period(3).countField->text(), QStringLiteral("2"));
        QCOMPARE(boardText(f, 3), form().period(4).boardSlot->caption()); // still not in use
        QCOMPARE(m_face->editorSchedule().row(3).hour, QStringLiteral("11"));
        // Cancel reads the service's schedule back.
        pressCancel();
        QCOMPARE(f.period(3).hourSelector->currentText(), QStringLiteral("no"));
    }

    // ---------------------------------------------------------------- the service away

    void theServiceAwayIsAFaultWhereFaultsAreShown()
    {
        MainWindow& f = startFace();
        QVERIFY(f.lineFaultLine->isHidden());
        m_h->announced.clear();
        m_service->disown();
        QTRY_VERIFY(!f.lineFaultLine->isHidden());
        QCOMPARE(f.lineFaultLine->text(), Texts::serviceAway());
        QCOMPARE(f.portStatus->text(), Texts::serviceAwayShort());
        QVERIFY(m_h->trayWindow->trayTip().contains(Texts::serviceAway()));
        QCOMPARE(m_h->announced.size(), 1);
        QCOMPARE(m_h->announced.last().second, Texts::serviceAway());

        QVERIFY(m_service->own());
        QTRY_VERIFY(f.lineFaultLine->isHidden());
        QVERIFY(!m_h->trayWindow->trayTip().contains(Texts::serviceAway()));
        QCOMPARE(m_h->announced.size(), 2);
        QCOMPARE(m_h->announced.last().second, Texts::serviceBack());
        // A fault of the line itself, once back, is said as the program says it.
        m_service->say({ { bus::FaceKey::lineFault(), QVariant::fromValue(bus::LineFaultWire { 1, QStringLiteral("/dev/ttyS0"), {}, {}, false }) } });
        QTRY_VERIFY(!f.lineFaultLine->isHidden());
        QCOMPARE(f.lineFaultLine->text(), Texts::lineFault(LineFault::of(PortFailure::Missing, QStringLiteral("/dev/ttyS0"))));
        QCOMPARE(m_h->announced.size(), 3);
    }

    // A window that starts after the service's store went wrong and after this countdown's
    // request to switch the computer off was refused shows both, as a window that was there;
    // what ends, goes. A request of an earlier countdown (this one has started since) is not
    // shown over the countdown.
    void aLateWindowShowsTheServicesProblems_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("this countdown's request refused") << QStringLiteral("failed");
        QTest::newRow("a countdown started since the refusal") << QStringLiteral("none");
    }

    void aLateWindowShowsTheServicesProblems()
    {
        QFETCH(QString, request);
        const QString storeWords = QStringLiteral("store: a days value not taken");
        const QString recordWords = QStringLiteral("record: disk full");
        const QString reason = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: not allowed");
        QVariantMap& s = m_service->state;
        s.insert(bus::FaceKey::storeNotice(), QVariant::fromValue(bus::StoreNoticeWire { 3, true, storeWords }));
        s.insert(bus::FaceKey::scheduleState(), QStringLiteral("cannot_be_read"));
        s.insert(QStringLiteral("record_fault"), recordWords);
        s.insert(bus::FaceKey::countdownSaid(), QVariant::fromValue(bus::CountdownWire { 2, true, 40, 2 }));
        s.insert(bus::FaceKey::shutdownOutcome(), QVariant::fromValue(bus::ShutdownOutcomeWire { 1, 1, 0, reason, false }));
        s.insert(QStringLiteral("shutdown_request"), request);
        MainWindow& f = startFace();

        QVERIFY(!notices().isEmpty());
        QCOMPARE(notices().last().text, storeWords);
        QCOMPARE(f.bellStateLine->caption(), Texts::scheduleStateLine(ScheduleState::CannotBeRead));
        QVERIFY(!f.noticeLabel->isHidden());
        QCOMPARE(f.noticeLabel->caption(), recordWords);
        QCOMPARE(m_h->announced.size(), 1);
        QCOMPARE(m_h->announced.last().second, recordWords);
        QVERIFY(!f.countdownLabel->isHidden());
        const CommandOutcome refused { CommandOutcome::Kind::NotStarted, 0, reason };
        if (request == QStringLiteral("failed")) {
            QCOMPARE(f.countdownLabel->caption(), Texts::shutdownFailed(refused));
            QCOMPARE(f.countdownLabel->toolTip(), reason);
        } else {
            QCOMPARE(f.countdownLabel->caption(), Texts::countdown(40));
        }

        // The store read again, the record written again: their words go, on every line.
        const int shownBefore = int(m_h->messages.shown.size());
        m_service->say({ { bus::FaceKey::storeNotice(), QVariant::fromValue(bus::StoreNoticeWire { 4, false, QString() }) },
                         { bus::FaceKey::scheduleState(), QStringLiteral("rings") },
                         { QStringLiteral("record_fault"), QString() } });
        QTRY_VERIFY(f.noticeLabel->isHidden());
        QVERIFY(f.bellStateLine->isHidden());
        QCOMPARE(m_h->messages.shown.size(), shownBefore + 1);
        QCOMPARE(m_h->messages.shown.last().text, QString()); // the store's notice closed
        QCOMPARE(m_h->announced.size(), 1);
    }

    // A window that was there is told each word of the store as it comes (a copy of a damaged
    // file kept, once), and a notice of late bells keeps its line beside the record's fault.
    void aWindowThereIsToldEachWordOfTheStore()
    {
        MainWindow& f = startFace();
        const int before = int(notices().size());
        m_service->say({ { bus::FaceKey::storeNotice(), QVariant::fromValue(bus::StoreNoticeWire { 1, false, QStringLiteral("copied aside") }) } });
        QTRY_COMPARE(int(notices().size()), before + 1);
        QCOMPARE(notices().last().text, QStringLiteral("copied aside"));
        // A word said once is not closed by the next empty word (nothing lasting was shown).
        const int shown = int(m_h->messages.shown.size());
        m_service->say({ { bus::FaceKey::storeNotice(), QVariant::fromValue(bus::StoreNoticeWire { 2, false, QString() }) },
                         { QStringLiteral("record_fault"), QStringLiteral("record: disk full") } });
        QTRY_VERIFY(!f.noticeLabel->isHidden());
        QCOMPARE(m_h->messages.shown.size(), shown);
        f.showNotice(QStringLiteral("a bell late"));
        QCOMPARE(f.noticeLabel->caption(), QStringLiteral("a bell late\nrecord: disk full"));
        // A store word too long to be the service's is not taken.
        m_service->say({ { bus::FaceKey::storeNotice(), QVariant::fromValue(bus::StoreNoticeWire { 3, true, QString(20000, QLatin1Char('x')) }) },
                         { QStringLiteral("record_fault"), QString() } });
        QTRY_COMPARE(f.noticeLabel->caption(), QStringLiteral("a bell late"));
        QCOMPARE(m_h->messages.shown.size(), shown);
    }

    // Opening the device panel looks for the ports again, as in the desktop program: an adapter
    // plugged in since is offered, with the port in use still chosen.
    void theDevicePanelAsksForThePortsAgain()
    {
        m_service->answer = [](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("ListPorts"))
                return std::nullopt;
            return call.createReply({ QStringList { QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0") },
                                      QStringList { QStringLiteral("serial port 1"), QStringLiteral("USB adapter") } });
        };
        MainWindow& f = startFace();
        QCOMPARE(f.portChooser->count(), 1);
        QCOMPARE(m_service->callsOf(QStringLiteral("ListPorts")).size(), 0);
        f.openDevicePanel();
        QTRY_COMPARE(f.portChooser->count(), 2);
        QCOMPARE(f.portChooser->itemData(1).toString(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(f.portChooser->currentData().toString(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(m_service->callsOf(QStringLiteral("ListPorts")).size(), 1);
    }

    // ---------------------------------------------------------------- today's bells

    // The list asks the service for the record since the day's start (a password may be asked
    // for when the user opens it, never when it is read again), and shows today's bells of what
    // comes back, leaving out what is no entry and what is not today's; the service away, a
    // user not allowed and an answer that is no record are said in the list.
    void todaysBellsAreAskedOfTheService()
    {
        MainWindow& f = startFace();
        QVERIFY(f.todayButton->isVisible());
        QStringList lines {
            QStringLiteral(R"({"at":"2026-03-01T23:59:58.000Z","kind":"bell","start":"2026-03-01T23:59:55.000Z","time":"23:59:55",)"
                           R"("period":24,"count":1,"length":2,"rang":1,"result":"rang"})"),
            QStringLiteral("not an entry"),
            QStringLiteral(R"({"at":"2026-03-02T07:00:04.000Z","kind":"bell","start":"2026-03-02T07:00:00.200Z","time":"7:00:00",)"
                           R"("period":1,"count":2,"length":1,"rang":2,"result":"rang"})"),
            QStringLiteral(R"({"at":"2026-03-02T07:30:10.000Z","kind":"missed","time":"7:30:00","why":"not_seen"})"),
        };
        QString refusal; // the error GetRecord answers with; none: the lines
        bool malformed = false;
        m_service->answer = [&](const QDBusMessage& call) -> std::optional<QDBusMessage> {
            if (call.member() != QStringLiteral("GetRecord"))
                return std::nullopt;
            if (!refusal.isEmpty())
                return call.createErrorReply(refusal, QStringLiteral("not for you"));
            if (malformed)
                return call.createReply(QStringList { QStringLiteral("a") });
            return call.createReply({ lines, false });
        };
        const auto shown = [&f] {
            QStringList out;
            for (int i = 0; f.todayWindow() && i < f.todayWindow()->list->topLevelItemCount(); ++i)
                out << f.todayWindow()->list->topLevelItem(i)->text(0) + QLatin1Char(' ') + f.todayWindow()->list->topLevelItem(i)->text(2);
            return out;
        };

        QTest::mouseClick(f.todayButton, Qt::LeftButton);
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Read);
        QCOMPARE(shown(), (QStringList { QStringLiteral("7:00:00 ดังครบ 2 ครั้ง ครั้งละ 1 วินาที"),
                                         QStringLiteral("7:30:00 ไม่ได้ดัง: เครื่องไม่ได้ทำงานในเวลานั้น") }));
        QList<QDBusMessage> asked = m_service->callsOf(QStringLiteral("GetRecord"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].arguments().value(0).toLongLong(), QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
        QCOMPARE(asked[0].arguments().value(1).toUInt(), bus::kMaxRecordEntries);
        QVERIFY(asked[0].isInteractiveAuthorizationAllowed());

        // Away: said as the window says it; back: read again, with no password asked for.
        m_service->disown();
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Failed);
        QCOMPARE(shown(), QStringList { Texts::serviceAway() + QLatin1Char(' ') });
        QVERIFY(m_service->own());
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Read);
        QCOMPARE(shown().size(), 2);
        asked = m_service->callsOf(QStringLiteral("GetRecord"));
        QVERIFY(asked.size() >= 2);
        QVERIFY(!asked.last().isInteractiveAuthorizationAllowed());

        // Not allowed; an answer that is no record.
        refusal = bus::Error::notAuthorized();
        f.openTodayList();
        QTRY_COMPARE(f.todayBells()->state(), record::TodayBells::State::Failed);
        QCOMPARE(f.todayWindow()->status->text(), Texts::recordNotAllowed(m_bell->userName()));
        refusal.clear();
        malformed = true;
        f.openTodayList();
        QTRY_VERIFY(f.todayWindow()->status->text() != Texts::recordNotAllowed(m_bell->userName()));
        QVERIFY2(f.todayWindow()->status->text().startsWith(Texts::recordNotSent({}).section(QLatin1Char(':'), 0, 0)),
                 qPrintable(f.todayWindow()->status->text()));
        QVERIFY(f.todayBells()->rows().isEmpty());
        m_service->answer = nullptr; // it saw this test's own values
    }

    // ---------------------------------------------------------------- what is this window's own

    void hideAndExitConcernThisWindowAlone()
    {
        MainWindow& f = startFace();
        const qsizetype calls = m_service->calls.size();
        QTest::mouseClick(f.hideButton, Qt::LeftButton);
        m_h->advanceMs(3000);
        QVERIFY(!f.isVisible());
        m_h->trayWindow->bringBack();
        m_h->advanceMs(2000);
        QVERIFY(f.isVisible());
        m_h->messages.answerYes = true;
        QTest::mouseClick(f.exitButton, Qt::LeftButton);
        // The service pops its window up meanwhile: an ending window stays on its way out.
        m_service->say({ { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 1, 1, 0 }) } });
        QTest::qWait(100);
        m_h->advanceMs(3000);
        QCOMPARE(m_h->endProgramCalls, 1);
        QCOMPARE(m_service->calls.size(), calls); // nothing asked of the service
    }

    void thePopUpAndFoldAwayFollowTheServiceAndEndAHeldPress()
    {
        MainWindow& f = startFace();
        QTest::mouseClick(f.hideButton, Qt::LeftButton);
        m_h->advanceMs(3000);
        QVERIFY(!f.isVisible());
        m_service->say({ { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 1, 1, 0 }) } });
        QTRY_VERIFY((m_h->advanceMs(20), f.isVisible())); // the word comes over the bus; the frames on virtual time
        m_h->advanceMs(2000);
        QCOMPARE(f.height(), px(kFullHeightTwips));
        // A held emergency bell: pressed over the bus, and let go when the fold-away starts.
        QTest::mousePress(f.emergencyButton, Qt::LeftButton);
        QTRY_COMPARE(m_bell->pressesHeld(), 1);
        m_service->say({ { bus::FaceKey::presence(), QVariant::fromValue(bus::PresenceWire { 3, 1, 1 }) } });
        QTRY_COMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 1);
        QVERIFY(m_service->presses.isEmpty());
        m_h->advanceMs(3000);
        QVERIFY(!f.isVisible());
        QTest::mouseRelease(f.emergencyButton, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(m_service->callsOf(QStringLiteral("Release")).size(), 1);
    }
};

QTEST_MAIN(TestRemoteFace)
#include "tst_remote_face.moc"
