// The schedule file survives the program being killed at any moment of a save. A second copy of
// this test program (started with --writer) saves the whole schedule over and over, as the
// editor's save does, and is killed with SIGKILL at random moments; after each kill the file
// must read clean and hold one whole schedule or the other, never a part of each.
#include "platform/ini_settings_store.h"
#include "core/schedule/period_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/time.h>

using namespace orvana;

namespace {

// The editor saves four groups, in one step: hours, minutes, counts (with the shutdown switch),
// lengths.
enum Group { Hours, Minutes, Counts, Lengths };
constexpr Group kGroups[] = { Hours, Minutes, Counts, Lengths };

int lastIndex(Group g) { return g == Lengths ? kPeriods : kShutdownSlot; }

QString writeSection(Group g)
{
    switch (g) {
    case Hours:
    case Minutes:
        return Section::timeWrite();
    case Counts:
        return Section::number();
    case Lengths:
        return Section::sond();
    }
    return {};
}

QString readSection(Group g) { return g == Hours || g == Minutes ? Section::timeRead() : writeSection(g); }

QString key(Group g, int n)
{
    switch (g) {
    case Hours:
        return Key::hour(n);
    case Minutes:
        return Key::minute(n);
    case Counts:
        return Key::count(n);
    case Lengths:
        return Key::length(n);
    }
    return {};
}

// Two whole schedules, A (the default one) and B, that differ in every one of the 99 keys.
QString value(Group g, int n, bool b)
{
    const bool slot = n == kShutdownSlot;
    switch (g) {
    case Hours:
        return slot ? (b ? QStringLiteral("6") : noText()) : QString::number((n + (b ? 12 : 7)) % 24);
    case Minutes:
        return slot ? (b ? QStringLiteral("45") : noText()) : (b ? QStringLiteral("30") : QStringLiteral("00"));
    case Counts:
        return slot ? (b ? QStringLiteral("1") : QStringLiteral("0")) : (b ? QStringLiteral("7") : defaultPeriod(n).count);
    case Lengths:
        return b ? QStringLiteral("6") : defaultPeriod(n).length;
    }
    return {};
}

// One save of the editor: every group written in one step, then read back.
bool saveSchedule(IniSettingsStore& store, bool b)
{
    QList<SettingsStore::Entry> entries;
    for (Group g : kGroups)
        for (int n = 1; n <= lastIndex(g); ++n)
            entries.append({ writeSection(g), key(g, n), value(g, n, b) });
    bool ok = store.save(entries);
    for (Group g : kGroups)
        for (int n = 1; n <= lastIndex(g); ++n)
            ok = store.get(readSection(g), key(g, n)) == value(g, n, b) && ok;
    return ok;
}

// The writer: says it has started, then saves A and B in turn until it is killed, with a line
// after each whole save ("failed" when a save failed or read back wrong).
int runWriter(const QString& path, int seed)
{
    IniSettingsStore store(path);
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    for (bool b = seed % 2;; b = !b) {
        std::fputs(saveSchedule(store, b) ? "saved\n" : "failed\n", stdout);
        std::fflush(stdout);
    }
}

// Starts a writer and waits for its first line.
bool startWriter(QProcess& writer, const QString& path, int seed)
{
    writer.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--writer"), path, QString::number(seed) });
    return writer.waitForStarted(5000) && writer.waitForReadyRead(10'000) && writer.readLine() == "started\n";
}

void killWriter(QProcess& writer)
{
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished(10'000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
}

// Which schedule each group of the file holds: 0 for A, 1 for B, -1 for a mixture or anything else.
QList<int> groupsIn(const QString& path)
{
    IniSettingsStore store(path);
    QList<int> which;
    for (Group g : kGroups) {
        int seen = -2;
        for (int n = 1; n <= lastIndex(g) && seen != -1; ++n) {
            const QString v = store.get(readSection(g), key(g, n));
            const int here = v == value(g, n, false) ? 0 : v == value(g, n, true) ? 1 : -1;
            seen = seen == -2 || seen == here ? here : -1;
        }
        which.append(seen);
    }
    return which;
}

QStringList temporaries(const QString& dir)
{
    static const QRegularExpression own(QStringLiteral("^\\.settings\\.ini\\.[A-Za-z0-9]{6}$"));
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(own);
}

void age(const QString& file, int seconds)
{
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    timeval times[2] {};
    times[0].tv_sec = times[1].tv_sec = then.toSecsSinceEpoch();
    QVERIFY(::utimes(QFile::encodeName(file).constData(), times) == 0);
}

} // namespace

class StoreCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving()
    {
        const quint32 seed = qEnvironmentVariableIsSet("ORVANA_CRASH_SEED")
            ? quint32(qEnvironmentVariableIntValue("ORVANA_CRASH_SEED"))
            : QRandomGenerator::global()->generate();
        qInfo("kill moments from seed %u (set ORVANA_CRASH_SEED to repeat)", seed);
        QRandomGenerator random(seed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            IniSettingsStore first(path);
            QVERIFY(saveSchedule(first, false));
        }

        // Kills come 2 to 50 ms after the writer has started, or up to two whole saves on a
        // machine where a save takes longer than 25 ms (a slow disk, a sanitizer build), so that
        // they fall into every step of the save.
        qint64 saveUs = 0;
        {
            QProcess writer;
            QVERIFY(startWriter(writer, path, 1));
            QElapsedTimer timing;
            timing.start();
            int saves = 0;
            while (saves < 5 && writer.waitForReadyRead(10'000))
                while (writer.canReadLine())
                    saves += writer.readLine() == "saved\n";
            saveUs = timing.nsecsElapsed() / 1000 / qMax(saves, 1);
            killWriter(writer);
            QCOMPARE(saves, 5);
        }
        const int windowUs = int(qMax<qint64>(50'000, 2 * saveUs));

        constexpr int kKills = 200;
        QElapsedTimer elapsed;
        elapsed.start();
        bool seen[4][2] {};
        int mostTemporaries = 0;
        for (int i = 0; i < kKills; ++i) {
            QProcess writer;
            QVERIFY2(startWriter(writer, path, i), qPrintable(QStringLiteral("writer %1 did not start").arg(i)));
            QThread::usleep(random.bounded(2'000, windowUs));
            killWriter(writer);
            const QByteArray said = writer.readAllStandardOutput();
            QVERIFY2(!said.contains("failed"), qPrintable(QStringLiteral("a save failed before kill %1").arg(i)));

            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("no file after kill %1").arg(i)));
            bool damaged = true;
            IniSettingsStore::parse(file.readAll(), &damaged);
            QVERIFY2(!damaged, qPrintable(QStringLiteral("damaged after kill %1").arg(i)));
            const QList<int> which = groupsIn(path);
            for (int g = 0; g < 4; ++g) {
                QVERIFY2(which[g] >= 0, qPrintable(QStringLiteral("group %1 mixed or wrong after kill %2").arg(g).arg(i)));
                seen[g][which[g]] = true;
            }
            QVERIFY2(which.count(which[0]) == 4,
                     qPrintable(QStringLiteral("half a save (some groups A, some B) after kill %1").arg(i)));
            mostTemporaries = qMax(mostTemporaries, int(temporaries(dir.path()).size()));
        }
        qInfo("a whole save took %lld us; %d kills in %lld ms; up to %d new files left behind", saveUs, kKills,
              elapsed.elapsed(), mostTemporaries);
        // The writer got on with its work between the kills: every group was seen as A and as B.
        for (int g = 0; g < 4; ++g)
            QVERIFY2(seen[g][0] && seen[g][1], qPrintable(QStringLiteral("group %1 never changed").arg(g)));

        // The next run's save works, and clears whatever the kills left behind once it is stale.
        for (const QString& name : temporaries(dir.path()))
            age(dir.filePath(name), 120);
        IniSettingsStore next(path);
        QVERIFY(saveSchedule(next, true));
        QCOMPARE(groupsIn(path), (QList<int> { 1, 1, 1, 1 }));
        QCOMPARE(temporaries(dir.path()), QStringList());
    }

    // What the first save of a run clears away: only files of its own naming, only when stale.
    void firstSaveRemovesStaleNewFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a crash two minutes ago") << ".settings.ini.aZ09Qx" << 120 << false << true;
        QTest::newRow("a day old") << ".settings.ini.ABCDEF" << 86'400 << false << true;
        QTest::newRow("ten seconds old: maybe a save in progress") << ".settings.ini.aZ09Qx" << 10 << false << false;
        QTest::newRow("five characters") << ".settings.ini.aZ09Q" << 120 << false << false;
        QTest::newRow("seven characters") << ".settings.ini.aZ09Qxy" << 120 << false << false;
        QTest::newRow("not from mkstemp's letters") << ".settings.ini.aZ-9Qx" << 120 << false << false;
        QTest::newRow("a copy of a damaged file") << "settings.ini.damaged-20260302-080000" << 120 << false << false;
        QTest::newRow("someone else's file") << "notes.txt" << 120 << false << false;
        QTest::newRow("a directory of that name") << ".settings.ini.aZ09Qx" << 120 << true << false;
    }
    void firstSaveRemovesStaleNewFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, directory);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        const QString other = dir.filePath(name);
        {
            IniSettingsStore earlier(path);
            QVERIFY(saveSchedule(earlier, false));
        }
        if (directory) {
            QVERIFY(QDir().mkdir(other));
        } else {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Time]\nh1=8\n");
        }
        age(other, ageSeconds);

        IniSettingsStore store(path);
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("8"));
        QVERIFY(QFileInfo::exists(other)); // reading alone touches nothing
        QVERIFY(saveSchedule(store, true));
        QCOMPARE(!QFileInfo::exists(other), removed);
        QCOMPARE(groupsIn(path), (QList<int> { 1, 1, 1, 1 }));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    StoreCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_crash.moc"
