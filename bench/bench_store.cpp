// The settings file under the editor's save: four group saves (hours, minutes, counts, lengths),
// each read back key by key, every save durable (written, flushed to disk, renamed, directory
// flushed). Prints the median and spread over 100 runs; the target is under 20 ms a run.
//
//   bench_store [directory]   (default: the system's temporary directory)
#include "platform/ini_settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <linux/magic.h>
#include <sys/vfs.h>

using namespace orvana;

namespace {

// Flush cost depends on the filesystem, so its name is printed beside the timings. The results are
// string literals, so callers need not keep or free anything.
const char* filesystemName(const QString& dir)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(dir).constData(), &fs) != 0)
        return "unknown";
    switch (fs.f_type) {
    // ext2, ext3 and ext4 share one magic number and cannot be told apart here.
    case EXT4_SUPER_MAGIC: return "ext2/3/4";
    case TMPFS_MAGIC: return "tmpfs (no real flush to disk)";
    case BTRFS_SUPER_MAGIC: return "btrfs";
    case XFS_SUPER_MAGIC: return "xfs";
    case OVERLAYFS_SUPER_MAGIC: return "overlayfs";
    default: return "other";
    }
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

// Adding `run` changes each key's value from one run to the next: key 1 holds 1 in run 0 and 2 in
// run 1. In the warm-up runs the remainder can be negative, as with -2 for key 1 in run -3, which
// is still non-empty text for the read check.
QList<SettingsStore::Entry> group(const char* section, const char* prefix, int last, int run)
{
    QList<SettingsStore::Entry> entries;
    for (int n = 1; n <= last; ++n)
        entries.append({ QString::fromLatin1(section), QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n),
                         QString::number((n + run) % 24) });
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-store-XXXXXX")
                               : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_store: cannot create a temporary directory\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // Declared after `dir`, so it is destroyed before the directory and its contents are removed.
    IniSettingsStore store(path);

    struct Group {
        const char* write;
        const char* read;
        const char* prefix;
        int last;
    };
    // The `last` values add up to the 99 reads named in the output, and the four rows match the
    // divisor of `saves`; change them together.
    const Group groups[] = { { "Time", "TIME", "h", 25 }, { "Time", "TIME", "m", 25 },
                             { "Number", "Number", "number", 25 }, { "sond", "sond", "sond", 24 } };

    const int runs = 100;
    std::vector<double> runMs, saveMs, readMs;
    int failures = 0;
    // Warm-up runs leave no timings, but their failures are still counted.
    for (int run = -3; run < runs; ++run) { // three runs to warm up
        QElapsedTimer total;
        total.start();
        double saves = 0, reads = 0;
        for (const Group& g : groups) {
            QElapsedTimer t;
            t.start();
            if (!store.save(group(g.write, g.prefix, g.last, run)))
                ++failures;
            saves += double(t.nsecsElapsed()) / 1e6;
            t.restart();
            for (int n = 1; n <= g.last; ++n)
                if (store.get(QString::fromLatin1(g.read), QStringLiteral("%1%2").arg(QLatin1String(g.prefix)).arg(n)).isEmpty())
                    ++failures;
            reads += double(t.nsecsElapsed()) / 1e6;
        }
        if (run < 0)
            continue;
        runMs.push_back(double(total.nsecsElapsed()) / 1e6);
        // This is the run's mean save, so the p90 printed for one save is taken over means of
        // four, not over single saves.
        saveMs.push_back(saves / 4);
        readMs.push_back(reads);
    }

    std::printf("bench_store: %d runs of 4 durable group saves + 99 reads, file on %s\n", runs,
                filesystemName(dir.path()));
    std::printf("bench_store: whole run   median %.2f ms  p90 %.2f ms  max %.2f ms  (target < 20 ms)\n",
                percentile(runMs, 0.5), percentile(runMs, 0.9), percentile(runMs, 1.0));
    std::printf("bench_store: one save    median %.2f ms  p90 %.2f ms\n", percentile(saveMs, 0.5),
                percentile(saveMs, 0.9));
    std::printf("bench_store: 99 reads    median %.3f ms  p90 %.3f ms\n", percentile(readMs, 0.5),
                percentile(readMs, 0.9));
    if (failures)
        std::printf("bench_store: %d saves or reads FAILED\n", failures);
    return 0;
}
