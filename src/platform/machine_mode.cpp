/*
 * Reads and writes the one-word file that says who rings the machine's bell. Reading falls back to
 * the desktop mode, with a problem text unless the file is simply absent. Writing replaces the
 * file in one step, and its word must stay equal to the literals that readMachineMode() compares
 * with.
 */
#include "platform/machine_mode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvana {

namespace {
const char kDefaultPath[] = "/etc/orvana/mode";
constexpr qint64 kMaxModeFile = 4096; // a word and comments; anything longer is not a mode file
} // namespace

QString machineModePath()
{
    // A variable set to an empty string counts as unset.
    const QString set = qEnvironmentVariable("ORVANA_MODE_FILE");
    return set.isEmpty() ? QString::fromLatin1(kDefaultPath) : set;
}

QString machineModeWord(MachineMode mode)
{
    return mode == MachineMode::Service ? QStringLiteral("service") : QStringLiteral("desktop");
}

MachineModeReading readMachineMode(const QString& path)
{
    MachineModeReading reading;
    reading.path = path;
    QFile file(path);
    if (!file.exists())
        return reading;
    if (!file.open(QIODevice::ReadOnly)) {
        reading.problem = QStringLiteral("อ่านไฟล์โหมดของเครื่อง %1 ไม่ได้ (%2) จึงใช้โหมดโปรแกรมบนเดสก์ท็อป")
                              .arg(path, file.errorString());
        return reading;
    }
    // The word on its own line; blank lines and lines of comment (#) around it are passed over.
    QString word;
    // Looks at no more than the first 4096 bytes, and the first line left after trimming decides:
    // "# note", "", " service ", "desktop" gives "service".
    for (const QByteArray& raw : file.read(kMaxModeFile).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        word = line;
        break;
    }
    if (word == QStringLiteral("service")) {
        reading.mode = MachineMode::Service;
    } else if (word != QStringLiteral("desktop")) {
        // Also reached by an empty or comment-only file, where the quoted word is blank, and by
        // "Service", since the match is case-sensitive.
        reading.problem = QStringLiteral("ไฟล์โหมดของเครื่อง %1 เขียนว่า \"%2\" ซึ่งไม่ใช่ desktop หรือ service "
                                         "จึงใช้โหมดโปรแกรมบนเดสก์ท็อป")
                              .arg(path, word.left(40));
    }
    return reading;
}

bool writeMachineMode(MachineMode mode, QString* error, const QString& path)
{
    // If the folder cannot be made, the open below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray text = "# The machine's bell: desktop (the program of whoever is logged in) or service (orvanad).\n"
                            "# Switched with `orvanactl service on` and `orvanactl service off`.\n"
        + machineModeWord(mode).toLatin1() + '\n';
    // A short write counts as failure too, and cancelWriting() keeps partial text from replacing
    // the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // QSaveFile flushes the new file to disk before it renames it over the old one.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // The old file is replaced only here, after the permissions are set on the new one.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString bellRunByServiceNotice()
{
    return QStringLiteral("ออดของเครื่องนี้ทำงานโดยบริการออด (orvanad) ซึ่งดังตามตารางแม้ไม่มีใครเข้าระบบ "
                          "โปรแกรมนี้จึงไม่ควบคุมออด ดูตารางและสถานะได้ด้วยคำสั่ง orvanactl status "
                          "(ผู้ดูแลเปลี่ยนกลับได้ด้วย sudo orvanactl service off)");
}

} // namespace orvana
