/*
 * Turns record entries into JSON lines and back, reads a record for viewers, and keeps the file
 * within its bounds as entries are added. RecordFile::append counts the file on first use, makes
 * room through dropOldest when a bound would be passed, then writes the line and updates its
 * figures. Those figures (m_entries, m_bytes, m_torn) picture the file as this one writer left it;
 * after a failed write m_counted is cleared, so the next append counts afresh. readFile uses none
 * of that state, but shares linesOf and fromLine with the writer, so both agree on what a line and
 * an entry are.
 */
#include "record/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace orvana::record {

namespace {

const QString kAt = QStringLiteral("at");
const QString kKind = QStringLiteral("kind");

QJsonObject cutTexts(const QJsonObject& fields)
{
    QJsonObject cut = fields;
    for (auto it = cut.begin(); it != cut.end(); ++it) {
        if (it->isString() && it->toString().size() > kMaxTextChars)
            *it = it->toString().left(kMaxTextChars);
    }
    return cut;
}

// The lines of a file's bytes, each with its newline; a last line without one is torn.
QList<QByteArrayView> linesOf(QByteArrayView bytes, bool* torn = nullptr)
{
    // The views point into the caller's bytes, which must outlive the list. For "a\nb" the list
    // holds "a\n", b is left out and torn is set; otherwise torn is not touched, so the caller
    // sets it to false first.
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        if (end < 0) {
            if (torn)
                *torn = true;
            break;
        }
        lines.append(bytes.sliced(from, end - from + 1));
        from = end + 1;
    }
    return lines;
}

} // namespace

Entry Entry::now(const QString& kind, const QJsonObject& fields)
{
    return { QDateTime::currentDateTime(), kind, fields };
}

QByteArray toLine(const Entry& entry)
{
    QJsonObject object = cutTexts(entry.fields);
    // Set after the fields are copied, so a field named at or kind gives way to the entry's own.
    // Compact JSON escapes newlines inside strings, which keeps an entry on one line.
    object.insert(kAt, entry.at.toUTC().toString(Qt::ISODateWithMs));
    object.insert(kKind, entry.kind);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Entry> fromLine(QByteArrayView line)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed().toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    const QDateTime at = QDateTime::fromString(object.value(kAt).toString(), Qt::ISODateWithMs);
    const QString kind = object.value(kKind).toString();
    if (!at.isValid() || kind.isEmpty())
        return std::nullopt;
    object.remove(kAt);
    object.remove(kKind);
    return Entry { at, kind, object };
}

Priority priorityOf(const Entry& entry)
{
    const QString result = entry.fields.value(QStringLiteral("result")).toString();
    const QString event = entry.fields.value(QStringLiteral("event")).toString();
    if (entry.kind == QStringLiteral("bell") || entry.kind == QStringLiteral("press")) {
        if (result == QStringLiteral("failed"))
            return Priority::Error;
        // A result of partly or none is a warning, and so is a bell that rang but carries
        // late_seconds; only rang without late_seconds is Info.
        if (result != QStringLiteral("rang") || entry.fields.contains(QStringLiteral("late_seconds")))
            return Priority::Warning;
        return Priority::Info;
    }
    if (entry.kind == QStringLiteral("missed"))
        return Priority::Error;
    if (entry.kind == QStringLiteral("fault"))
        return event == QStringLiteral("onset") ? Priority::Error : Priority::Notice;
    if (entry.kind == QStringLiteral("shutdown")) {
        if (event == QStringLiteral("failed"))
            return Priority::Error;
        if (event == QStringLiteral("missed") || entry.fields.contains(QStringLiteral("late_seconds")))
            return Priority::Warning;
        if (event == QStringLiteral("asked") || event == QStringLiteral("accepted"))
            return Priority::Notice;
        return Priority::Info;
    }
    if (entry.kind == QStringLiteral("schedule"))
        return event == QStringLiteral("saved") ? Priority::Notice : Priority::Error;
    if (entry.kind == QStringLiteral("clock"))
        return Priority::Warning;
    return Priority::Info;
}

Reading readFile(const QString& path, const QDateTime& since, qsizetype limit, qint64 maxBytes)
{
    Reading reading;
    QFile file(path);
    if (!file.exists())
        return reading;
    reading.exists = true;
    if (!QFileInfo(path).isFile()) {
        reading.error = QStringLiteral("not a regular file");
        return reading;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reading.error = file.errorString();
        return reading;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        // Grown past its bound by other hands: its newest end, from a whole line on.
        file.seek(size - maxBytes);
        // With 10 bytes and a bound of 4, reading starts at offset 6, and the rest of that line is
        // thrown away because the cut may fall inside it.
        file.readLine();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reading.error = file.errorString();
        return reading;
    }
    // A torn last line is not in this list, so it is not counted as skipped.
    for (const QByteArrayView line : linesOf(bytes)) {
        const std::optional<Entry> entry = fromLine(line);
        if (!entry) {
            ++reading.skipped;
            continue;
        }
        if (since.isValid() && entry->at < since)
            continue;
        reading.entries.append(*entry);
    }
    // A negative limit means no limit. With 130 entries and a limit of 100, the oldest 30 go and
    // more is set.
    if (limit >= 0 && reading.entries.size() > limit) {
        reading.more = true;
        reading.entries.remove(0, reading.entries.size() - limit);
    }
    return reading;
}

// ---------------------------------------------------------------- the file

RecordFile::RecordFile(QString path, Limits limits) : m_path(std::move(path)), m_limits(limits) {}

QString RecordFile::count()
{
    QFile file(m_path);
    m_entries = 0;
    m_bytes = 0;
    if (!file.exists()) {
        m_counted = true;
        return {};
    }
    // Never a device, a pipe or a folder: the record is a file (a device would never end).
    if (!QFileInfo(m_path).isFile())
        return QStringLiteral("not a regular file");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    m_bytes = file.size();
    bool torn = false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // A torn tail takes up a line too: "a\nb" counts as 2 entries. Lines that are no entry count
    // as well, until dropOldest leaves them out.
    m_entries = linesOf(bytes, &torn).size() + (torn ? 1 : 0);
    m_torn = torn;
    // Past a bound already (the bounds were lowered, or another hand wrote): the next append
    // drops what it must.
    m_counted = true;
    return {};
}

QString RecordFile::dropOldest(qint64 room)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    file.close();

    // Keep the newest whole lines that fit three quarters of each bound, with room for the next.
    const qsizetype keepEntries = m_limits.maxEntries * 3 / 4;
    // With the default limits this keeps up to 15000 entries, and 4718592 bytes less room. The
    // free quarter spares the next appends from each rewriting the whole file.
    const qint64 keepBytes = m_limits.maxBytes * 3 / 4 - room;
    const QList<QByteArrayView> lines = linesOf(bytes);
    qsizetype first = lines.size();
    qint64 kept = 0;
    // Walks back from the newest line and stops at the first that does not fit, so the lines
    // chosen are one unbroken run up to the newest.
    while (first > 0 && lines.size() - first < keepEntries && kept + lines[first - 1].size() <= keepBytes) {
        --first;
        kept += lines[first].size();
    }

    // Writes go to a temporary file that commit puts in place of the old one. A failed write makes
    // commit fail, so its result alone is checked, and the old file then stays as it was.
    QSaveFile replacement(m_path);
    if (!replacement.open(QIODevice::WriteOnly))
        return replacement.errorString();
    qsizetype entries = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (!fromLine(lines[i]))
            continue; // no entry: not worth its place
        replacement.write(lines[i].data(), lines[i].size());
        ++entries;
    }
    if (!replacement.commit())
        return replacement.errorString();
    // Taken from what was written: lines that were no entry are gone, and a torn tail with them.
    m_entries = entries;
    m_bytes = QFile(m_path).size();
    m_torn = false;
    return {};
}

QString RecordFile::append(const Entry& entry)
{
    QByteArray line = toLine(entry);
    if (!m_counted) {
        if (QString why = count(); !why.isEmpty())
            return why;
    }
    // The extra byte is for the newline put before the line when the last one is torn. With 19999
    // of 20000 entries one more still fits; at 20000 the oldest are dropped first.
    if (m_entries + 1 > m_limits.maxEntries || m_bytes + line.size() + 1 > m_limits.maxBytes) {
        if (QString why = dropOldest(line.size() + 1); !why.isEmpty()) {
            m_counted = false;
            return why;
        }
    }
    QFile file(m_path);
    if (!file.exists())
        QDir().mkpath(QFileInfo(m_path).absolutePath()); // the first entry makes its folder
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_counted = false;
        return file.errorString();
    }
    // A torn last line (a crash mid-write) stays a line of its own, which readers skip.
    if (m_torn)
        line.prepend('\n');
    const qint64 written = file.write(line);
    if (written != line.size() || !file.flush()) {
        const QString why = file.errorString();
        m_counted = false; // counted again from the file at the next try
        return why.isEmpty() ? QStringLiteral("written in part") : why;
    }
    // A torn line was counted already, so the entry adds just one; line.size() includes any
    // newline put before it.
    ++m_entries;
    m_bytes += line.size();
    m_torn = false;
    return {};
}

QString desktopRecordPath()
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts (a relative one is to be ignored, as XDG says).
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    // cleanPath removes the double slash that a base ending in a slash would give.
    return QDir::cleanPath(base + QStringLiteral("/orvana/record.jsonl"));
}

// ---------------------------------------------------------------- who

Who Who::of(uint uid)
{
    Who who;
    who.uid = uid;
#ifdef Q_OS_UNIX
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r returns 0 with found null when no user has this uid, and the name then stays
    // empty. The name is copied because it points into buffer, which ends with this call.
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        who.name = QString::fromLocal8Bit(found->pw_name);
#endif
    return who;
}

Who Who::currentUser()
{
#ifdef Q_OS_UNIX
    return of(uint(::getuid()));
#else
    Who who;
    who.name = qEnvironmentVariable("USERNAME");
    return who;
#endif
}

} // namespace orvana::record
