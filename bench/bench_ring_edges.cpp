// How close to its instant each edge of the bell comes, on the real clock and timers.
//
// A period is set to ring two seconds from now (count 20, length 1 by default), a few times
// over; every edge's error is measured from its ideal instant: the start of the bell second,
// plus one second, plus whole seconds. Beside it, the same figure for a naive clock: an
// unaligned 500 ms tick that notices the second whenever it happens to come, then starts a
// 1-second ring timer from there.
//
//   bench_ring_edges [cycles] [count] [length]
#include "real_program.h"

#include <QTextStream>

#include <cstdio>
#include <random>

using namespace orvana;
using namespace orvana::bench;

namespace {

constexpr qint64 kNsPerS = 1'000'000'000;

void report(const char* what, const QList<double>& errorsMs)
{
    std::printf("%-44s edges %5lld  median %8.3f ms  p99 %8.3f ms  max %8.3f ms\n", what,
                static_cast<long long>(errorsMs.size()), quantile(errorsMs, 0.5), quantile(errorsMs, 0.99),
                errorsMs.isEmpty() ? 0.0 : *std::max_element(errorsMs.begin(), errorsMs.end()));
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenByDefault();
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 5;
    const int count = argc > 2 ? std::atoi(argv[2]) : 20;
    const int length = argc > 3 ? std::atoi(argv[3]) : 1;

    RealProgram program;
    MainWindow& f = program.form();
    program.clearSchedule();
    runFor(1500); // the pop-up

    // Where the error comes from: how late each ring tick's handler starts, measured from the
    // ideal instant of its second.
    QList<double> handlerLateMs;
    qint64 currentBellS = 0;
    QObject::connect(test::designTimer(program.core, "Timer2"), &Timer::aboutToTick, [&] {
        const qint64 now = program.timers.clock().wallNs();
        const qint64 ideal = (now / kNsPerS) * kNsPerS;
        if (currentBellS > 0)
            handlerLateMs.append(double(now - ideal) / 1e6);
    });

    QList<double> errorsMs;
    for (int c = 0; c < cycles; ++c) {
        program.serial.clear();
        // The bell second: two seconds ahead of the wall clock.
        const qint64 bellS = program.timers.clock().wallNs() / kNsPerS + 2;
        const QDateTime bell = QDateTime::fromSecsSinceEpoch(bellS);
        currentBellS = bellS;
        f.period(2).countField->setText(QString::number(count));
        f.period(2).lengthField->setText(QString::number(length));
        program.core.schedule().putBoardText(2, timeText(bell.time()), true);
        // Wait for the cycle and its fold-away.
        const int cycleMs = int((2 + qint64(count) * (length + 1) + 2) * 1000);
        runFor(cycleMs);
        program.core.schedule().putBoardText(2, notInUseText(), false);

        const QList<RecordingSerialLine::Edge> edges = program.serial.edges();
        QList<double> cycleErrorsMs;
        if (edges.size() != 2 * count)
            std::printf("cycle %d: %lld edges instead of %d\n", c, static_cast<long long>(edges.size()), 2 * count);
        for (int i = 0; i < std::min<int>(int(edges.size()), 2 * count); ++i) {
            const int ring = i / 2 + 1;
            const qint64 second = edges[i].on ? qint64(ring - 1) * (length + 1) + 1 : qint64(ring) * (length + 1);
            const qint64 ideal = (bellS + second) * kNsPerS;
            cycleErrorsMs.append(double(edges[i].atNs - ideal) / 1e6);
        }
        std::printf("cycle %d: min %.3f ms  median %.3f ms  max %.3f ms\n", c + 1, quantile(cycleErrorsMs, 0.0),
                    quantile(cycleErrorsMs, 0.5), quantile(cycleErrorsMs, 1.0));
        errorsMs += cycleErrorsMs;
    }
    report("aligned clock tick, ring timer from the match", errorsMs);
    report("  of which: ring tick handler starts late by", handlerLateMs);

    // The naive clock, worked out for as many bell times: its tick lands at a random phase of
    // the second, and every edge of the ring cycle carries that phase.
    std::mt19937_64 random(20260302);
    std::uniform_real_distribution<double> phaseMs(0.0, 500.0);
    QList<double> naiveMs;
    for (int c = 0; c < 1000; ++c) {
        const double phase = phaseMs(random);
        for (int i = 0; i < 2 * count; ++i)
            naiveMs.append(phase);
    }
    report("naive unaligned 500 ms tick (worked out)", naiveMs);
    std::printf("targets: median <= 1 ms, p99 <= 3 ms\n");
    return 0;
}
