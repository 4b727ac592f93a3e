// One copy per user, tried with real processes: this test binary started again in a helper mode
// that asks for the lock and reports.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvana;

namespace {

// Helper mode: --try-lock <lock dir> <go file>. Says "ready", waits for the go file, tries the
// lock, prints "acquired <pid>" or "refused", and a copy that acquired it holds it until killed.
int tryLockHelper(const char* lockDir, const char* goFile)
{
    SingleInstance instance(QStringLiteral("orvana"), QString::fromLocal8Bit(lockDir));
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (::access(goFile, F_OK) != 0) {
        if (waited.elapsed() > 20000)
            return 2;
        ::usleep(200);
    }
    const bool acquired = instance.tryAcquire();
    std::printf(acquired ? "acquired %d\n" : "refused\n", int(::getpid()));
    std::fflush(stdout);
    if (!acquired)
        return 0;
    for (;;)
        ::pause();
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QProcess* startHelper(const QString& go)
    {
        auto* p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({ QStringLiteral("--try-lock"), m_dir.path(), go });
        p->start();
        return p;
    }
    static QString readLine(QProcess* p)
    {
        QElapsedTimer t;
        t.start();
        while (!p->canReadLine() && t.elapsed() < 20000)
            p->waitForReadyRead(100);
        return QString::fromLatin1(p->readLine()).trimmed();
    }

private slots:
    void onlyOneOfTenStartsAndTheNextTakesOver()
    {
        QVERIFY(m_dir.isValid());
        const QString go = m_dir.filePath(QStringLiteral("go"));
        QList<QProcess*> copies;
        for (int i = 0; i < 10; ++i)
            copies.append(startHelper(go));
        for (QProcess* p : copies)
            QCOMPARE(readLine(p), QStringLiteral("ready"));
        QFile(go).open(QIODevice::WriteOnly); // all ten try at once

        QProcess* holder = nullptr;
        int refused = 0;
        for (QProcess* p : copies) {
            const QString answer = readLine(p);
            if (answer.startsWith(QLatin1String("acquired"))) {
                QVERIFY2(!holder, "two copies hold the lock");
                holder = p;
            } else {
                QCOMPARE(answer, QStringLiteral("refused"));
                ++refused;
            }
        }
        QVERIFY(holder);
        QCOMPARE(refused, 9);
        for (QProcess* p : copies)
            if (p != holder)
                QVERIFY(p->waitForFinished(10000));

        // Still held: the next copy is refused.
        QProcess* late = startHelper(go);
        QCOMPARE(readLine(late), QStringLiteral("ready"));
        QCOMPARE(readLine(late), QStringLiteral("refused"));
        QVERIFY(late->waitForFinished(10000));

        // The holder dies without a chance to clean up; its lock file stays behind, and the next
        // copy takes it over.
        ::kill(pid_t(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished(10000));
        QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("orvana-*.lock") }, QDir::Files).size(), 1);
        QProcess* next = startHelper(go);
        QCOMPARE(readLine(next), QStringLiteral("ready"));
        QVERIFY(readLine(next).startsWith(QLatin1String("acquired")));
        ::kill(pid_t(next->processId()), SIGKILL);
        QVERIFY(next->waitForFinished(10000));
    }

    // Within one process: a held lock refuses a second holder, and letting go frees it.
    void releasedWhenTheHolderGoes()
    {
        auto first = std::make_unique<SingleInstance>(QStringLiteral("orvana"), m_dir.path());
        QVERIFY(first->tryAcquire());
        QVERIFY(first->isHeld());
        QVERIFY(first->tryAcquire()); // asking again keeps it
        SingleInstance second(QStringLiteral("orvana"), m_dir.path());
        QCOMPARE(second.lockPath(), first->lockPath());
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.isHeld());
        first.reset();
        QVERIFY(second.tryAcquire());
    }

    // Another user's lock, or another program's, is a different file.
    void lockIsPerUserAndName()
    {
        SingleInstance a(QStringLiteral("orvana"), m_dir.path());
        SingleInstance b(QStringLiteral("other"), m_dir.path());
        QVERIFY(a.lockPath().contains(QString::number(::getuid())));
        QVERIFY(a.lockPath() != b.lockPath());
        QVERIFY(a.tryAcquire());
        QVERIFY(b.tryAcquire());
    }

    // Without a directory given, the lock lives in the per-user runtime directory.
    void defaultsToTheRuntimeDirectory()
    {
        QTemporaryDir runtime;
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SingleInstance instance(QStringLiteral("orvana"));
        const QString path = instance.lockPath();
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--try-lock") == 0)
        return tryLockHelper(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
