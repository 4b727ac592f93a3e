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

#include <QTemporaryFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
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

bool waitForFile(const char* path)
{
    QElapsedTimer waited;
    waited.start();
    while (::access(path, F_OK) != 0) {
        if (waited.elapsed() > 20000)
            return false;
        ::usleep(200);
    }
    return true;
}

// Helper mode: --hand-over <lock dir> <go file>. Takes the lock, says "held", waits for the go
// file, then starts itself again in place (--adopt), handing the lock over as the program does.
int handOverHelper(char* self, const char* lockDir, const char* goFile)
{
    SingleInstance instance(QStringLiteral("orvana"), QString::fromLocal8Bit(lockDir));
    if (!instance.tryAcquire())
        return 2;
    std::printf("held %d\n", int(::getpid()));
    std::fflush(stdout);
    if (!waitForFile(goFile))
        return 2;
    const int fd = instance.keepAcrossExec();
    ::setenv(SingleInstance::kHandedLockVariable, std::to_string(fd).c_str(), 1);
    char adopt[] = "--adopt";
    char* args[] = { self, adopt, const_cast<char*>(lockDir), nullptr };
    ::execv("/proc/self/exe", args);
    return 3;
}

// Helper mode: --adopt <lock dir>, the image started by --hand-over: says "adopted <pid>" or
// "not adopted", whether the name was left in its environment, and holds what it has until killed.
int adoptHelper(const char* lockDir)
{
    const int handed = SingleInstance::takeHandedLock();
    SingleInstance instance(QStringLiteral("orvana"), QString::fromLocal8Bit(lockDir));
    const bool adopted = instance.adopt(handed) && instance.isHeld();
    std::printf(adopted ? "adopted %d%s\n" : "not adopted%d%s\n", adopted ? int(::getpid()) : 0,
                std::getenv(SingleInstance::kHandedLockVariable) ? " named" : "");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Helper mode: --hammer <lock dir> <stop file>. Asks for the lock again and again until the stop
// file is there: "acquired" the first time it gets it, "never" if it never did.
int hammerHelper(const char* lockDir, const char* stopFile)
{
    std::printf("ready\n");
    std::fflush(stdout);
    while (::access(stopFile, F_OK) != 0) {
        SingleInstance instance(QStringLiteral("orvana"), QString::fromLocal8Bit(lockDir));
        if (instance.tryAcquire()) {
            std::printf("acquired\n");
            return 0;
        }
    }
    std::printf("never\n");
    return 0;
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

    // The program starting itself again in place keeps the lock throughout: a copy asking for it
    // again and again all the while never gets it, and the new image holds it.
    void handedOverAcrossExecWithoutAGap()
    {
        QVERIFY(m_dir.isValid());
        const QString go = m_dir.filePath(QStringLiteral("go-exec"));
        const QString stop = m_dir.filePath(QStringLiteral("stop-hammer"));
        auto* holder = new QProcess(this);
        holder->setProgram(QCoreApplication::applicationFilePath());
        holder->setArguments({ QStringLiteral("--hand-over"), m_dir.path(), go });
        holder->start();
        const QString held = readLine(holder);
        QVERIFY2(held.startsWith(QLatin1String("held ")), qPrintable(held));
        auto* hammer = new QProcess(this);
        hammer->setProgram(QCoreApplication::applicationFilePath());
        hammer->setArguments({ QStringLiteral("--hammer"), m_dir.path(), stop });
        hammer->start();
        QCOMPARE(readLine(hammer), QStringLiteral("ready"));
        QFile(go).open(QIODevice::WriteOnly);
        // The same process, now the new image, holds it; the name is out of its environment.
        QCOMPARE(readLine(holder), QStringLiteral("adopted ") + held.mid(5));
        QTest::qWait(100);
        QFile(stop).open(QIODevice::WriteOnly);
        QCOMPARE(readLine(hammer), QStringLiteral("never"));
        QVERIFY(hammer->waitForFinished(10000));
        ::kill(pid_t(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished(10000));
        SingleInstance next(QStringLiteral("orvana"), m_dir.path());
        QVERIFY(next.tryAcquire());
    }

    // A number handed over that is not this lock's descriptor is not taken, nor closed.
    void onlyTheLockItselfIsAdopted()
    {
        QTemporaryFile other;
        QVERIFY(other.open());
        SingleInstance instance(QStringLiteral("orvana"), m_dir.path());
        QVERIFY(!instance.adopt(int(other.handle())));
        QVERIFY(!instance.isHeld());
        QVERIFY(::fcntl(int(other.handle()), F_GETFD) >= 0);
        QVERIFY(!instance.adopt(-1));
        QVERIFY(instance.tryAcquire());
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
    if (argc == 4 && std::strcmp(argv[1], "--hand-over") == 0)
        return handOverHelper(argv[0], argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--adopt") == 0)
        return adoptHelper(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--hammer") == 0)
        return hammerHelper(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
