// How the desktop program asks the machine's real-time broker for the bell's thread: once, at
// no more than the broker grants, with RLIMIT_RTTIME set first as the broker requires; a refusal
// is an answer, not a fault; with no broker nothing is asked at all.
#include "platform/realtime_thread.h"

#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvana::realtime;

namespace {

// Drives askBroker with a scripted broker and checks the three things it can do: read the broker's
// limits, lower the process's own limit, and ask for the thread. Each table row fills BrokerDouble
// with what the broker grants and answers; the double and a callback record what was requested,
// and the test compares the records with the row. A false from the callback must stop the request.
// The last test calls the real limitRtTime, in a forked child whose exit status carries the
// verdict.
class BrokerDouble final : public Broker {
public:
    // Left empty it stands for an absent broker; a maximum priority of 0 is a different case, a
    // broker that is there and grants nothing.
    std::optional<Limits> given;
    QString answer; // empty: granted
    int limitsAsked = 0;
    QList<QPair<qint64, int>> asked;

    std::optional<Limits> limits() override
    {
        ++limitsAsked;
        return given;
    }
    QString makeThreadRealtime(qint64 threadId, int priority) override
    {
        asked.append({ threadId, priority });
        return answer;
    }
};

} // namespace

class TestRealtimeBroker : public QObject {
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("maxPriority");
        QTest::addColumn<qint64>("rtTimeMax");
        QTest::addColumn<bool>("limitTaken");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("outcome");
        // Also the priority the result must report when the outcome is Raised.
        QTest::addColumn<int>("askedPriority"); // 0: not asked
        QTest::addColumn<qint64>("limitSet");   // 0: not set

        const QString no = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: Operation not permitted");
        QTest::newRow("no broker: nothing asked, nothing set")
            << false << 20 << qint64(200000) << true << QString() << int(AskOutcome::NoBroker) << 0 << qint64(0);
        QTest::newRow("granted at the bell's priority") << true << 20 << qint64(200000) << true << QString()
                                                        << int(AskOutcome::Raised) << kBellPriority << qint64(200000);
        // The request is the smaller of the two priorities, so 5 is expected here as long as
        // kBellPriority is at least 5; the limit set is the broker's own 50000.
        QTest::newRow("a broker that grants less: its maximum")
            << true << 5 << qint64(50000) << true << QString() << int(AskOutcome::Raised) << 5 << qint64(50000);
        QTest::newRow("refused: its answer kept") << true << 20 << qint64(200000) << true << no
                                                  << int(AskOutcome::Refused) << kBellPriority << qint64(200000);
        QTest::newRow("a broker that grants nothing: not asked")
            << true << 0 << qint64(200000) << true << QString() << int(AskOutcome::Refused) << 0 << qint64(0);
        // The limit is tried at 200000 and the callback says no, so limitSet is 200000 while
        // askedPriority stays 0.
        QTest::newRow("RLIMIT_RTTIME not taken: not asked")
            << true << 20 << qint64(200000) << false << QString() << int(AskOutcome::Refused) << 0 << qint64(200000);
    }
    void decision()
    {
        QFETCH(bool, present);
        QFETCH(int, maxPriority);
        QFETCH(qint64, rtTimeMax);
        QFETCH(bool, limitTaken);
        QFETCH(QString, answer);
        QFETCH(int, outcome);
        QFETCH(int, askedPriority);
        QFETCH(qint64, limitSet);

        BrokerDouble broker;
        if (present)
            broker.given = Broker::Limits { maxPriority, rtTimeMax };
        broker.answer = answer;
        QList<qint64> limits;
        // 4242 is no real thread, since the double only records it. The callback takes the place
        // of the real limit, so this process keeps its own.
        const Asked asked = askBroker(broker, 4242, [&](qint64 usec) {
            limits.append(usec);
            return limitTaken;
        });

        QCOMPARE(int(asked.outcome), outcome);
        QCOMPARE(broker.limitsAsked, 1);
        if (askedPriority == 0) {
            QVERIFY(broker.asked.isEmpty());
        } else {
            QCOMPARE(broker.asked.size(), 1); // once, for the thread named
            QCOMPARE(broker.asked.first().first, qint64(4242));
            QCOMPARE(broker.asked.first().second, askedPriority);
        }
        // Comparing whole lists checks the number of calls too: one call with the value, or none
        // when limitSet is 0.
        QCOMPARE(limits, limitSet ? QList<qint64> { limitSet } : QList<qint64> {});
        QCOMPARE(asked.priority, outcome == int(AskOutcome::Raised) ? askedPriority : 0);
        // A refusal needs a reason even where the broker gave none, as in the rows with maximum 0
        // and with the limit not taken.
        if (outcome == int(AskOutcome::Refused))
            QVERIFY(!asked.refused.isEmpty());
        if (!answer.isEmpty())
            QCOMPARE(asked.refused, answer);
    }

    // RLIMIT_RTTIME is lowered, never raised (in a child, so that this process keeps its own).
    void rtTimeLimitOnlyLowered()
    {
        // A lowered hard limit cannot be raised again without privilege, so it has to be spent on
        // a process that ends here.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            rlimit before {};
            getrlimit(RLIMIT_RTTIME, &before);
            bool ok = limitRtTime(200000);
            rlimit after {};
            getrlimit(RLIMIT_RTTIME, &after);
            // An unlimited value is the largest there is, so it fails these comparisons as well.
            ok = ok && after.rlim_max <= 200000 && after.rlim_cur <= 200000;
            ok = ok && limitRtTime(500000); // already below: nothing to do, and not raised
            getrlimit(RLIMIT_RTTIME, &after);
            ok = ok && after.rlim_max <= 200000;
            // Leaves at once, so that the child does not run on into the parent's remaining tests.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeBroker)
#include "tst_realtime_broker.moc"
