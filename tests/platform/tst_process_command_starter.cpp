// The real command starter, with harmless commands in place of the shutdown: how each ends is
// told through the event loop after start() has returned, and start() never waits for it.
#include "platform/process_command_starter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace orvana;

Q_DECLARE_METATYPE(orvana::CommandOutcome::Kind)

namespace {

// Starts a command and keeps what it is told.
struct Started {
    QList<CommandOutcome> outcomes;
    bool returned = false;
    bool toldBeforeReturn = false;

    Started(ProcessCommandStarter& starter, const QString& program, const QStringList& arguments,
            QObject* context)
    {
        starter.start(program, arguments, context, [this](const CommandOutcome& outcome) {
            if (!returned)
                toldBeforeReturn = true;
            outcomes.append(outcome);
        });
        returned = true;
    }
};

QStringList shell(const QString& script)
{
    return { QStringLiteral("-c"), script, QStringLiteral("sh") };
}

} // namespace

class ProcessCommandStarterTest : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandOutcome::Kind>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorText");
        const QString sh = QStringLiteral("/bin/sh");
        QTest::newRow("succeeds") << sh << shell(QStringLiteral("exit 0")) << CommandOutcome::Kind::Exited << 0 << QString();
        QTest::newRow("refused, as systemctl says it")
            << sh << shell(QStringLiteral("echo 'Failed to power off system via logind: Access denied' >&2; exit 1"))
            << CommandOutcome::Kind::Exited << 1 << QStringLiteral("Failed to power off system via logind: Access denied");
        QTest::newRow("in the C locale") << sh << shell(QStringLiteral("echo \"LC_ALL=$LC_ALL\" >&2; exit 7"))
                                         << CommandOutcome::Kind::Exited << 7 << QStringLiteral("LC_ALL=C");
        QTest::newRow("killed by a signal") << sh << shell(QStringLiteral("kill -KILL $$")) << CommandOutcome::Kind::Crashed
                                            << -1 << QString();
        QTest::newRow("no such program") << QStringLiteral("/nonexistent/orvana-no-such-command") << QStringList()
                                         << CommandOutcome::Kind::NotStarted << -1 << QString();
    }
    void outcomes()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(CommandOutcome::Kind, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, errorText);
        ProcessCommandStarter starter;
        QObject context;
        Started started(starter, program, arguments, &context);
        QTRY_COMPARE_WITH_TIMEOUT(started.outcomes.size(), 1, 20'000);
        QVERIFY(!started.toldBeforeReturn);
        const CommandOutcome& o = started.outcomes.first();
        QCOMPARE(o.kind, kind);
        if (kind != CommandOutcome::Kind::Exited) {
            QVERIFY(!o.succeeded());
            QVERIFY2(!o.errorText.isEmpty(), "a failure to start or a crash says why");
        } else {
            QCOMPARE(o.exitCode, exitCode);
            QCOMPARE(o.errorText, errorText);
            QCOMPARE(o.succeeded(), exitCode == 0);
        }
        QTest::qWait(50);
        QCOMPARE(started.outcomes.size(), 1); // told once
    }

    // A command that cannot end until the test lets it: start() has returned all the same, and
    // the end is told when it comes.
    void startDoesNotWaitForTheCommand()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("gate"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ProcessCommandStarter starter;
        QObject context;
        Started started(starter, QStringLiteral("/bin/sh"),
                        { QStringLiteral("-c"), QStringLiteral("read line < \"$1\"; exit 4"), QStringLiteral("sh"), fifo },
                        &context);
        QTest::qWait(200);
        const bool toldBeforeTheGate = !started.outcomes.isEmpty();

        // Let go first, whatever was seen: a failed check must not leave the command waiting.
        QFile gate(fifo);
        QVERIFY(gate.open(QIODevice::WriteOnly)); // waits until the command has opened its end
        gate.write("go\n");
        gate.close();
        QVERIFY(!toldBeforeTheGate);
        QTRY_COMPARE_WITH_TIMEOUT(started.outcomes.size(), 1, 20'000);
        QCOMPARE(started.outcomes.first().exitCode, 4);
    }

    // Whoever started a command may be gone by the time it ends: then no one is told.
    void noOneIsToldOnceTheContextIsGone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString mark = dir.filePath(QStringLiteral("ended"));
        ProcessCommandStarter starter;
        auto context = std::make_unique<QObject>();
        Started gone(starter, QStringLiteral("/bin/sh"), shell(QStringLiteral("sleep 0.2; touch '%1'; exit 1").arg(mark)),
                     context.get());
        context.reset();
        QObject stays;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20'000);
        Started after(starter, QStringLiteral("/bin/sh"), shell(QStringLiteral("exit 0")), &stays);
        QTRY_COMPARE_WITH_TIMEOUT(after.outcomes.size(), 1, 20'000);
        QTest::qWait(200);
        QVERIFY(gone.outcomes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProcessCommandStarterTest)
#include "tst_process_command_starter.moc"
