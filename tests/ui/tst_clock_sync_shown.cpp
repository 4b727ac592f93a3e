// A clock that is not synchronised, as the user sees it: a line on the device panel while it
// lasts, one desktop notification when the program starts on such a clock, and no fault line
// on the window. Also the machine's own reading of its clock.
#include "harness.h"
#include "platform/system_clock_sync.h"
#include "recording_clock_sync.h"

#include <QLabel>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {
using State = ClockSync::State;

struct Shown {
    Harness h;
    RecordingClockSync sync;
    explicit Shown(State atStart)
    {
        sync.current = atStart;
        h.core.setClockSync(&sync);
        h.startShown();
    }
    QLabel* line() { return h.form().findChild<QLabel*>(QStringLiteral("ClockSyncLine")); }
    int clockNotices() const
    {
        int n = 0;
        for (const auto& [title, text] : h.announced)
            n += text == Texts::clockNotSynchronised() ? 1 : 0;
        return n;
    }
};
} // namespace

class ClockSyncShown : public QObject {
    Q_OBJECT
private slots:
    void notSynchronisedAtStartIsToldOnceAndShownWhileItLasts()
    {
        Shown s(State::NotSynchronised);
        QVERIFY(s.line());
        QVERIFY(!s.line()->isHidden());
        QVERIFY(s.line()->text().contains(QStringLiteral("timedatectl set-ntp true")));
        QCOMPARE(s.line()->parentWidget()->objectName(), QStringLiteral("Frame5"));
        QCOMPARE(s.clockNotices(), 1);
        QVERIFY(s.h.form().lineFaultLine->isHidden());

        s.sync.current = State::Synchronised;
        s.h.advanceMs(6'000);
        QVERIFY(s.line()->isHidden());
        s.sync.current = State::NotSynchronised; // lost again later: shown, not announced again
        s.h.advanceMs(6'000);
        QVERIFY(!s.line()->isHidden());
        QCOMPARE(s.clockNotices(), 1);
        QVERIFY(s.h.form().lineFaultLine->isHidden());
    }

    void synchronisedAtStartSaysNothing()
    {
        Shown s(State::Synchronised);
        QVERIFY(s.line()->isHidden());
        QCOMPARE(s.h.announced.size(), 0);
        s.sync.current = State::NotSynchronised; // lost after the start: on the panel only
        s.h.advanceMs(6'000);
        QVERIFY(!s.line()->isHidden());
        QCOMPARE(s.clockNotices(), 0);
    }

    // The kernel answers for its clock on Linux: synchronised or not, never "cannot say".
    void theMachineSaysWhetherItsClockIsSynchronised()
    {
#ifdef Q_OS_LINUX
        SystemClockSync sync;
        const State state = sync.state();
        QVERIFY(state == State::Synchronised || state == State::NotSynchronised);
        qInfo("this machine's clock: %s", state == State::Synchronised ? "synchronised" : "not synchronised");
#else
        QSKIP("read on Linux only");
#endif
    }
};

QTEST_MAIN(ClockSyncShown)
#include "tst_clock_sync_shown.moc"
