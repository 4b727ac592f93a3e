// The window at the program's start: a second copy refused with its message before anything
// else happens, and where the window and its panels stand before the pop-up. What the bell's
// start does with the store, the schedule and the serial line is the core's
// (tests/core/tst_startup.cpp).
#include "harness.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

class WindowStartTest : public QObject {
    Q_OBJECT
private slots:
    void refusedSecondCopy()
    {
        Harness h;
        writeDefaultSchedule(h.store);
        h.anotherCopy = true;
        QVERIFY(!h.start());

        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(h.messages.shown[0].title, QStringLiteral("Orvana"));
        QCOMPARE(h.messages.shown[0].text,
                 QStringLiteral("โปรแกรม ได้ถูกเปิดใช้งานอยู่แล้ว\r\n\r\nท่านไม่สามารถเปิดโปรแกรมซ้ำได้อีก..."));
        QVERIFY(h.store.log.isEmpty()); // Load never ran
        QVERIFY(h.store.batches.isEmpty());
        QVERIFY(!h.tray.isShown());
        QVERIFY(!h.form().isVisible());
        QCOMPARE(h.serial.configureCalls, 0);
        QVERIFY(h.serial.events().isEmpty());
        QCOMPARE(h.form().period(1).boardSlot->caption(), QString());
    }

    // Where the window stands when the program's start returns, connected to the bell as the
    // program connects it: the bell's Load has run and the pop-up has been asked for, and no
    // frame of it has run: no height yet, the panels out of sight, no slide running; the board
    // already shows the stored schedule.
    void stateWhenTheStartReturns()
    {
        Harness h;
        writeDefaultSchedule(h.store);
        QVERIFY(h.start());
        MainWindow& f = h.form();

        QCOMPARE(f.height(), 0);
        QCOMPARE(f.EditorPanelTop, qint16(-95));
        QCOMPARE(f.DevicePanelTop, qint16(-100));
        QVERIFY(f.editorFrame->isHidden());
        QVERIFY(f.devicePanel->geometry().bottom() < 0);
        for (Timer* t : f.timers())
            QVERIFY2(!t->isEnabled(), qPrintable(t->name()));
        QCOMPARE(f.period(1).boardSlot->caption(), QStringLiteral("8:00:00"));
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Rising)); // the pop-up's growth is under way
    }
};

QTEST_MAIN(WindowStartTest)
#include "tst_window_start.moc"
