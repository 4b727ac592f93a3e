// The window and panel animations counted tick by tick on virtual time: how many ticks each
// takes, where it ends, how a reversal or a cut-short fold-away goes on.
#include "bell_fixture.h"
#include "harness.h"

#include "ui/twips.h"

#include <QtTest>

#include <map>

using namespace orvana;
using namespace orvana::test;

namespace {

const QDate kDay(2026, 3, 2);

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

// Counts the ticks of every timer of the bell controller and the window, and lets a test look
// after each tick.
struct TickLog {
    explicit TickLog(Harness& h)
    {
        for (Timer* t : h.core.timerList() + h.form().timers()) {
            const QString name = t->name();
            QObject::connect(t, &Timer::aboutToTick, t, [this, name] { ++counts[name]; });
            // Connected after the owner's handler: runs when it has run.
            QObject::connect(t, &Timer::timeout, t, [this, name] {
                if (after)
                    after(name);
            });
        }
    }
    int operator[](const QString& name) const
    {
        const auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    void reset() { counts.clear(); }
    std::map<QString, int> counts;
    std::function<void(const QString&)> after;
};

// Runs frame by frame until none of the named timers is running (bounded).
void runUntilStopped(Harness& h, const QList<Timer*>& timers)
{
    for (int i = 0; i < 10'000; ++i) {
        bool running = false;
        for (Timer* t : timers)
            running = running || t->isEnabled();
        if (!running)
            return;
        h.advanceMs(1);
    }
    QFAIL("an animation never ended");
}

// A shown window with an empty board, so no bell time gets in the way.
MainWindow& quietShownWindow(Harness& h)
{
    MainWindow& f = h.startShown();
    clearBoard(h);
    return f;
}

} // namespace

class AnimationsTest : public QObject {
    Q_OBJECT
private slots:
    void firstPopUpGrowsAndRises()
    {
        Harness h(utc(QTime(7, 10, 0)));
        QVERIFY(h.start());
        MainWindow& f = h.form();
        QCOMPARE(windowHeight(h.core), 0);
        QCOMPARE(windowTop(h.core), 7500);
        QVERIFY(f.isVisible());
        QCOMPARE(f.height(), 0);
        TickLog log(h);
        QList<int> heights;
        log.after = [&](const QString& name) {
            if (name == QLatin1String("Timer8"))
                heights.append(windowHeight(h.core));
        };
        runUntilStopped(h, { designTimer(h.core, "Timer8"), designTimer(h.core, "Timer19") });
        QCOMPARE(log[QStringLiteral("Timer8")], 62);
        QCOMPARE(log[QStringLiteral("Timer19")], 63);
        QCOMPARE(heights.value(60), 6100); // the last growth tick reaches 6200 and is held to 6165
        QCOMPARE(heights.last(), 6165);
        QCOMPARE(windowTop(h.core), 1200);
        QCOMPARE(f.height(), px(6165));
        QCOMPARE(f.y() - f.screen()->geometry().top(), px(1200));
    }

    void popUpEndsFullAfterALateReport()
    {
        // On a busy machine the window system's report of one step can come in after the next
        // step was sent: for a moment the window believes it still has the earlier size and
        // place. The steps after that must still bring it to its full size and its place.
        Harness h(utc(QTime(7, 10, 0)));
        QVERIFY(h.start());
        MainWindow& f = h.form();
        const int screenTop = f.screen()->geometry().top();
        TickLog log(h);
        bool reported = false;
        log.after = [&](const QString& name) {
            if (name == QLatin1String("Timer8") && !designTimer(h.core, "Timer8")->isEnabled() && !reported) {
                QVERIFY(designTimer(h.core, "Timer19")->isEnabled()); // the rise has a step to go
                reported = true;
                f.setGeometry(f.x(), f.y() + px(100), f.width(), px(6100)); // the step before
            }
        };
        runUntilStopped(h, { designTimer(h.core, "Timer8"), designTimer(h.core, "Timer19") });
        QVERIFY(reported);
        QCOMPARE(f.height(), px(6165));
        QCOMPARE(f.y() - screenTop, px(1200));
    }

    void slidesOfThePanels_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("editor") << QStringLiteral("editor");
        QTest::newRow("device panel") << QStringLiteral("device");
    }
    void slidesOfThePanels()
    {
        QFETCH(QString, which);
        const bool editor = which == QLatin1String("editor");
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = quietShownWindow(h);
        TickLog log(h);
        QWidget* panel = editor ? static_cast<QWidget*>(f.editorFrame) : f.devicePanel;
        Timer* in = editor ? f.Timer6.get() : f.Timer13.get();
        Timer* out = editor ? f.Timer7.get() : f.Timer14.get();
        const qint16& state = editor ? f.EditorPanelTop : f.DevicePanelTop;
        auto open = [&] { editor ? f.openEditor() : f.openDevicePanel(); };
        auto close = [&] { editor ? f.closeEditor() : f.closeDevicePanel(); };
        const int inTicks = editor ? 100 : 102;
        const int outTicks = editor ? 99 : 102;
        const int restingIn = editor ? 4 : 2;
        const int shownAt = editor ? 5 : 2;
        const int away = editor ? -95 : -100;

        QList<int> tops;
        log.after = [&](const QString& name) {
            if (name == in->name() || name == out->name())
                tops.append(panel->y() / kScaleUnitPx);
        };
        open();
        runUntilStopped(h, { in });
        QCOMPARE(log[in->name()], inTicks);
        QCOMPARE(int(state), restingIn);
        QCOMPARE(panel->y(), shownAt * kScaleUnitPx);
        QVERIFY(!panel->isHidden());

        tops.clear();
        close();
        runUntilStopped(h, { out });
        QCOMPARE(log[out->name()], outTicks);
        QCOMPARE(int(state), away);
        QCOMPARE(tops.first(), restingIn - 1); // the slide out starts from the state, not the panel
        QCOMPARE(tops.last(), away);
        // Put away, each panel is hidden: the device panel, out of sight above the window either
        // way, so that no key and no screen reader finds its controls there.
        QVERIFY(panel->isHidden());

        // Reversed half-way: the slide in goes on from where the slide out stopped.
        open();
        runUntilStopped(h, { in });
        close();
        while (state > -40)
            h.advanceMs(1);
        QVERIFY(out->isEnabled());
        log.reset();
        open();
        QVERIFY(!out->isEnabled());
        runUntilStopped(h, { in });
        QCOMPARE(log[in->name()], shownAt + 40);
        QCOMPARE(log[out->name()], 0);
        QCOMPARE(int(state), restingIn);

        // Opening what is open: one tick, one step past the resting state and back.
        log.reset();
        open();
        runUntilStopped(h, { in });
        QCOMPARE(log[in->name()], 1);
        QCOMPARE(int(state), restingIn);
        QCOMPARE(panel->y(), (restingIn + 1) * kScaleUnitPx);
    }

    void foldAwayFromARingCycleAndFromTheHideCommand_data()
    {
        QTest::addColumn<bool>("hideCommand");
        QTest::addColumn<int>("shrinkTicks");
        QTest::addColumn<int>("lastHeightApplied"); // twips
        QTest::newRow("end of a ring cycle") << false << 62 << 65;
        QTest::newRow("hide command") << true << 59 << 95;
    }
    void foldAwayFromARingCycleAndFromTheHideCommand()
    {
        QFETCH(bool, hideCommand);
        QFETCH(int, shrinkTicks);
        QFETCH(int, lastHeightApplied);
        Harness h(utc(QTime(7, 59, 50)));
        MainWindow& f = quietShownWindow(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 1, 500));
        QCOMPARE(windowHeight(h.core), 6165);
        TickLog log(h);
        QList<int> tops;
        log.after = [&](const QString& name) {
            if (name == QLatin1String("Timer18"))
                tops.append(windowTop(h.core));
        };
        if (hideCommand)
            f.hideToTray();
        else
            h.advanceTo(QTime(8, 0, 2, 1)); // the cycle ends at 8:00:02
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));
        QCOMPARE(f.ringsDoneLabel->caption(), hideCommand ? QStringLiteral("0") : QStringLiteral("1"));
        runUntilStopped(h, { designTimer(h.core, "Timer9"), designTimer(h.core, "Timer18") });
        QCOMPARE(log[QStringLiteral("Timer9")], shrinkTicks);
        QCOMPARE(log[QStringLiteral("Timer18")], 63);
        QCOMPARE(tops.first(), hideCommand ? 1345 : 1300);
        QCOMPARE(windowTop(h.core), 7500);
        QCOMPARE(windowHeight(h.core), 0);
        QVERIFY(f.isHidden());
        QCOMPARE(f.height(), px(lastHeightApplied)); // a negative height is never applied
        QCOMPARE(f.ringsDoneLabel->caption(), QStringLiteral("0"));
        QVERIFY(h.core.clockRunning());
    }

    void popUpOfAShownWindowTwitchesOnce()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = quietShownWindow(h);
        TickLog log(h);
        h.tray.act(TrayIcon::Action::DoubleClicked);
        runUntilStopped(h, { designTimer(h.core, "Timer8"), designTimer(h.core, "Timer19") });
        QCOMPARE(log[QStringLiteral("Timer8")], 1);
        QCOMPARE(log[QStringLiteral("Timer19")], 1);
        QCOMPARE(windowHeight(h.core), 6165);
        QCOMPARE(windowTop(h.core), 1200);
        QCOMPARE(f.height(), px(6165));
    }

    void aBellTimeDuringAFoldAwayPopsTheWindowBackFromWhereItWas()
    {
        Harness h(utc(QTime(7, 59, 50)));
        MainWindow& f = quietShownWindow(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 3, 500));
        TickLog log(h);
        h.advanceTo(QTime(8, 0, 4, 100)); // the cycle ended at 8:00:04 and folds away
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));
        QCOMPARE(f.ringsDoneLabel->caption(), QStringLiteral("2"));
        // Period 3's time comes onto the board; it matches at 8:00:04.5, in the middle of the
        // fold-away.
        setPeriod(h, 3, QStringLiteral("8:00:04"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 4, 501));
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY(!designTimer(h.core, "Timer18")->isEnabled());
        const int shrunk = log[QStringLiteral("Timer9")];
        const int sunk = log[QStringLiteral("Timer18")];
        QVERIFY(shrunk > 20);
        runUntilStopped(h, { designTimer(h.core, "Timer8"), designTimer(h.core, "Timer19") });
        // It grows and rises back from where the fold-away had brought it.
        QCOMPARE(log[QStringLiteral("Timer8")], shrunk);
        QCOMPARE(log[QStringLiteral("Timer19")], sunk);
        QCOMPARE(windowHeight(h.core), 6165);
        QCOMPARE(windowTop(h.core), 1200);
        QVERIFY(f.isVisible());
        QCOMPARE(f.ringsDoneLabel->caption(), QStringLiteral("2")); // the cut fold-away never reset it
        QVERIFY(h.now() < utc(QTime(8, 0, 5, 500)));
    }

    void theClockRunsAgainWhenPeriodOnesFoldAwayIsCutShort()
    {
        Harness h(utc(QTime(7, 59, 50)));
        MainWindow& f = quietShownWindow(h);
        setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        setPeriod(h, 2, QStringLiteral("8:01:00"), QStringLiteral("1"), QStringLiteral("2"));
        h.advanceTo(QTime(8, 0, 2, 100)); // cycle over at 8:00:02, folding away
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY(!h.core.clockRunning());
        QCOMPARE(f.clockLabel->caption(), QStringLiteral("8:00:00"));
        h.tray.act(TrayIcon::Action::DoubleClicked);
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY(h.core.clockRunning());
        h.advanceTo(QTime(8, 0, 5, 100));
        QCOMPARE(f.clockLabel->caption(), QStringLiteral("8:00:05"));
        QVERIFY(f.isVisible());
        // Later bell times are recognised again.
        h.advanceTo(QTime(8, 1, 10));
        const QList<EdgeAt> edges = edgesAfter(h, utc(QTime(8, 0)));
        QCOMPARE(edges, idealCycle(1, 1) + idealCycle(1, 2, 60));
    }

    void theClockLabelFitsItsTextWhenTheWindowComesBack()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = quietShownWindow(h);
        const QRect before = f.clockLabel->geometry();
        f.hideToTray();
        h.advanceTo(QTime(19, 59, 58)); // hours away; "19:59:58" is wider than "7:10:02"
        h.tray.act(TrayIcon::Action::DoubleClicked);
        h.advanceMs(200);
        QVERIFY(f.isVisible());
        const QString text = f.clockLabel->caption();
        const QRect shown = f.clockLabel->geometry();
        QVERIFY(shown.width() > before.width());
        // The same as fitting that text afresh in sight.
        f.clockLabel->setText(QStringLiteral(" "));
        f.clockLabel->setText(text);
        QCOMPARE(shown, f.clockLabel->geometry());
    }

    void aDoubleClickWhilePoppingUpChangesNothing()
    {
        Harness h(utc(QTime(7, 10, 0)));
        QVERIFY(h.start());
        MainWindow& f = h.form();
        TickLog log(h);
        h.advanceMs(16 * 20 + 1);
        h.tray.act(TrayIcon::Action::DoubleClicked);
        h.tray.act(TrayIcon::Action::ContextMenuRequested);
        runUntilStopped(h, { designTimer(h.core, "Timer8"), designTimer(h.core, "Timer19") });
        QCOMPARE(log[QStringLiteral("Timer8")], 62);
        QCOMPARE(log[QStringLiteral("Timer19")], 63);
    }
};

QTEST_MAIN(AnimationsTest)
#include "tst_animations.moc"
