// How often the idle program wakes up: no bell due, the window shown for a while, then folded
// away into the notification area. Counts the ticks of every timer of the window and the
// voluntary context switches of the process (each a wake-up from the event loop's wait).
//
//   bench_idle_wakeups [seconds per phase]
#include "real_program.h"

#include <QFile>

#include <cstdio>
#include <map>

using namespace orvana;
using namespace orvana::bench;

namespace {

qint64 voluntarySwitches()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

struct Counts {
    std::map<QString, qint64> ticks;
    void clear() { ticks.clear(); }
};

void measure(const char* phase, int seconds, Counts& counts, RealProgram& program)
{
    counts.clear();
    const qint64 before = voluntarySwitches();
    runFor(seconds * 1000);
    const qint64 after = voluntarySwitches();
    qint64 all = 0;
    std::printf("%s, %d s:\n", phase, seconds);
    for (const auto& [name, n] : counts.ticks) {
        std::printf("  %-8s %6.2f ticks/s\n", qPrintable(name), double(n) / seconds);
        all += n;
    }
    std::printf("  timer ticks, all timers: %6.2f /s\n", double(all) / seconds);
    std::printf("  voluntary context switches: %6.2f /s\n", double(after - before) / seconds);
    QStringList running;
    for (Timer* t : program.core.timerList() + program.form().timers())
        if (t->isEnabled())
            running << t->name();
    std::printf("  timers still running: %s\n", qPrintable(running.join(QLatin1Char(' '))));
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenByDefault();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    RealProgram program;
    MainWindow& f = program.form();
    program.clearSchedule();

    Counts counts;
    for (Timer* t : program.core.timerList() + f.timers()) {
        const QString name = t->name();
        QObject::connect(t, &Timer::aboutToTick, [&counts, name] { ++counts.ticks[name]; });
    }
    runFor(2000); // the pop-up
    measure("window shown", seconds, counts, program);
    f.hideToTray();
    runFor(2000); // the fold-away
    measure("window folded away", seconds, counts, program);
    std::printf("target: no more than 2 wake-ups a second; only Timer1 running\n");
    return 0;
}
