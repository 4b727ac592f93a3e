// The core on more than one thread, driven from plain threads with no event loop in between: the
// window's timers and the bell's run on two threads in the program, so nothing of one may reach
// the other. The test command also builds these tests with ThreadSanitizer, which judges every
// memory access they make.
#include "bell_fixture.h"
#include "core_harness.h"

#include "core/ports/clock.h"
#include "core/ports/timer.h"
#include "core/schedule/period_table.h"
#include "platform/ini_settings_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace orvana;
using namespace orvana::test;

namespace {

constexpr qint64 kMs = 1'000'000;

// A clock that a test sets by hand.
class HandClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(wallNs() / kMs, QTimeZone::utc()); }
    qint64 wallNs() const override { return m_monoNs; }
    qint64 monotonicNs() const override { return m_monoNs; }
    qint64 bootNs() const override { return m_monoNs; }
    void setMs(qint64 ms) { m_monoNs = ms * kMs; }

private:
    qint64 m_monoNs = 0;
};

// A driver that only writes down what it is asked to arm; the test fires timers itself.
class HandDriver final : public TimerDriver {
public:
    const Clock& clock() const override { return m_clock; }
    void arm(Timer* timer, qint64 deadlineNs) override { m_armed[timer] = deadlineNs; }
    void disarm(Timer* timer) override { m_armed.erase(timer); }
    qint64 armedMs(const Timer& timer) const
    {
        const auto it = m_armed.find(&timer);
        return it == m_armed.end() ? -1 : it->second / kMs;
    }
    HandClock& handClock() { return m_clock; }

private:
    HandClock m_clock;
    std::map<const Timer*, qint64> m_armed;
};

// Two threads taking turns: each waits until the other has reached a step.
class Steps {
public:
    void reach(int step)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_step = std::max(m_step, step);
        }
        m_changed.notify_all();
    }
    void waitFor(int step)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_step >= step; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_step = 0;
};

// Runs `work` on each of two plain threads at once.
void onTwoThreads(const std::function<void(int)>& work)
{
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
}

} // namespace

class Threads : public QObject {
    Q_OBJECT
private slots:
    // A timer enabled from a handler counts its interval from the instant that handler's tick
    // was due; a handler running at the same moment on the other thread has no say in it.
    void aTimerTakesItsPhaseFromItsOwnThreadOnly()
    {
        Steps steps;
        // Deadlines armed, in milliseconds on each thread's own monotonic clock.
        qint64 windowEnabledInHandler = -1, bellEnabledOutside = -1, bellEnabledInHandler = -1, windowEnabledAfter = -1;

        // The window's thread: a panel slide's tick due at 10.000 s runs 16 ms late, and its
        // handler starts a one-second timer once the bell's thread is inside a handler too.
        std::thread window([&] {
            HandDriver driver;
            Timer slide(driver, QStringLiteral("slide"), 1000, Timer::Pacing::Periodic);
            Timer started(driver, QStringLiteral("started"), 1000, Timer::Pacing::Periodic);
            Timer later(driver, QStringLiteral("later"), 1000, Timer::Pacing::Periodic);
            driver.handClock().setMs(9'000);
            slide.setEnabled(true); // due at 10.000 s
            QObject::connect(&slide, &Timer::timeout, [&] {
                steps.reach(1);
                steps.waitFor(2); // the bell's thread is inside its own handler
                started.setEnabled(true);
                windowEnabledInHandler = driver.armedMs(started);
                steps.reach(3);
                steps.waitFor(4);
            });
            driver.handClock().setMs(10'016);
            slide.fire();
            later.setEnabled(true); // no handler runs: a full interval from now
            windowEnabledAfter = driver.armedMs(later);
        });

        // The bell's thread: a ring timer enabled at 10.500 s outside any handler, then the
        // clock's tick due at 10.400 s runs at 10.500 s and starts a ring timer of its own.
        std::thread bell([&] {
            HandDriver driver;
            Timer clockTick(driver, QStringLiteral("clock"), 500, Timer::Pacing::Periodic);
            Timer ring(driver, QStringLiteral("ring"), 1000, Timer::Pacing::Periodic);
            Timer nextRing(driver, QStringLiteral("next ring"), 1000, Timer::Pacing::Periodic);
            driver.handClock().setMs(9'900);
            clockTick.setEnabled(true); // due at 10.400 s
            steps.waitFor(1); // the window's handler is running
            driver.handClock().setMs(10'500);
            ring.setEnabled(true);
            bellEnabledOutside = driver.armedMs(ring);
            QObject::connect(&clockTick, &Timer::timeout, [&] {
                steps.reach(2);
                steps.waitFor(3); // the window's handler has enabled its timer
                nextRing.setEnabled(true);
                bellEnabledInHandler = driver.armedMs(nextRing);
                steps.reach(4);
            });
            clockTick.fire();
        });
        window.join();
        bell.join();

        QCOMPARE(bellEnabledOutside, qint64(11'500));
        QCOMPARE(windowEnabledInHandler, qint64(11'000));
        QCOMPARE(bellEnabledInHandler, qint64(11'400));
        QCOMPARE(windowEnabledAfter, qint64(11'016));
    }

    // Two whole bells, each on a thread of its own, through a simulated day at the same time:
    // every bell of the default schedule rings on each, with the same edges as on one thread.
    void twoBellsRingADayEachOnTheirOwnThreads()
    {
        const QDateTime start(QDate(2026, 3, 2), QTime(7, 59, 50), QTimeZone::utc());
        QList<EdgeAt> edges[2];
        onTwoThreads([&](int i) {
            CoreHarness h(start);
            h.startCoreShown();
            h.advanceTo(QTime(23, 59, 59));
            h.advanceMs(60'000);
            edges[i] = edgesAfter(h, start);
        });

        // The default schedule: period p on the full hour from 8:00 (period 1) on, each with its
        // count of 4-second rings. From 7:59:50 to 0:00:59 the next day, periods 1 to 17 ring.
        QList<EdgeAt> expected;
        for (int p = 1; p <= 17; ++p) {
            const DefaultPeriod period = defaultPeriod(p);
            expected += idealCycle(period.count.toInt(), period.length.toInt(), 10 + qint64(p - 1) * 3600);
        }
        QCOMPARE(edges[0].size(), expected.size());
        QCOMPARE(describe(edges[0]), describe(expected));
        QCOMPARE(describe(edges[1]), describe(expected));
    }

    // Two stores on the real file, saved and read back on two threads at once.
    void twoStoresOnTwoThreads()
    {
        QTemporaryDir dirs[2];
        QVERIFY(dirs[0].isValid() && dirs[1].isValid());
        bool allRead[2] = { false, false };
        onTwoThreads([&](int i) {
            IniSettingsStore store(dirs[i].filePath(QStringLiteral("settings.ini")));
            bool ok = true;
            for (int round = 0; round < 20; ++round) {
                QList<SettingsStore::Entry> entries;
                for (int p = 1; p <= 24; ++p)
                    entries.append({ QStringLiteral("Time"), QStringLiteral("h%1").arg(p), QString::number((p + round + i) % 24) });
                ok = ok && store.save(entries);
                IniSettingsStore reader(store.path());
                for (int p = 1; p <= 24; ++p)
                    ok = ok && reader.get(QStringLiteral("time"), QStringLiteral("H%1").arg(p)) == QString::number((p + round + i) % 24);
            }
            allRead[i] = ok;
        });
        QVERIFY(allRead[0]);
        QVERIFY(allRead[1]);
    }
};

QTEST_GUILESS_MAIN(Threads)
#include "tst_threads.moc"
