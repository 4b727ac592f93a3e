#pragma once

// The record of what rang: every bell rung (scheduled or late, the emergency bell, the line
// test), every bell missed or failed, each fault of the bell line (onset and end), each shutdown
// asked for and what came of it, and each change of the schedule (who, when). Qt Core only:
// shared by the bell service, the desktop program and orvanactl.
//
// On disk it is one file of JSON lines (UTF-8), oldest first, each line one entry:
//
//   {"at":"2026-03-02T01:00:01.004Z","kind":"bell","period":3,"time":"8:00:00",...}
//
// "at" is when it happened, in UTC to the millisecond (a reader shows it in local time; times of
// the bell's own clock, such as "time", are local as the clock showed them); "kind" says what it
// is, and the other keys belong to the kind (record_keeper.h lists them). The file is bounded in
// entries and in bytes: when the next line would pass either bound, the oldest entries are
// dropped (to three quarters of each bound) in one atomic replacement of the file, then the line
// is added. A line that cannot be read (a torn last line after a crash, say) is skipped by every
// reader and dropped at the next replacement.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvana::record {

// How grave an entry is, as syslog counts (sd-daemon(3)'s "<N>" prefixes on standard error).
enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

struct Entry {
    QDateTime at;
    QString kind;
    QJsonObject fields; // without "at" and "kind"

    static Entry now(const QString& kind, const QJsonObject& fields = {});
    bool operator==(const Entry&) const = default;
};

// Strings longer than this are cut (a reason, a name): no entry grows without bound.
constexpr qsizetype kMaxTextChars = 300;

// One line of the file, with its newline.
QByteArray toLine(const Entry& entry);
// An entry from one line (with or without its newline); none when it is not one.
std::optional<Entry> fromLine(QByteArrayView line);
Priority priorityOf(const Entry& entry);

// The bounds of the file. A year of bells is some 24 x 365 = 8760 entries and as many of faults,
// shutdowns and changes at the most; a bell's line is some 170 bytes.
struct Limits {
    qsizetype maxEntries = 20000;
    qint64 maxBytes = 6 * 1024 * 1024;
};

// What a reader gets: the entries at or after `since`, oldest first, at most `limit` of them (the
// newest); `more` when older ones after `since` were left out.
struct Reading {
    QList<Entry> entries;
    bool more = false;
    bool exists = false;   // the file is there (none yet is an empty record, not a fault)
    qsizetype skipped = 0; // lines that are no entry
    QString error;         // it could not be read, and why; empty when it was
};
// Reads no more than `maxBytes` (the newest end of a file grown past it by other hands).
Reading readFile(const QString& path, const QDateTime& since, qsizetype limit, qint64 maxBytes = Limits {}.maxBytes);

// The file, as its one writer sees it. Not thread-safe: one thread writes it.
class RecordFile {
public:
    explicit RecordFile(QString path, Limits limits = {});

    // Adds the entry, dropping the oldest first when a bound would be passed. Empty when it was
    // written; else why not (the file is as it was, or holds the entry's line in part, which
    // every reader skips).
    QString append(const Entry& entry);

    const QString& path() const { return m_path; }
    const Limits& limits() const { return m_limits; }
    // What the file holds, as last counted (after a successful append).
    qsizetype entries() const { return m_entries; }
    qint64 bytes() const { return m_bytes; }

private:
    QString count();
    QString dropOldest(qint64 room);

    QString m_path;
    Limits m_limits;
    bool m_counted = false;
    qsizetype m_entries = 0;
    qint64 m_bytes = 0;
    bool m_torn = false; // the file ends in a line without its newline
};

// Where the desktop program keeps its record: beside the user's other state, in
// $XDG_STATE_HOME/orvana/record.jsonl (~/.local/state/orvana/record.jsonl by default; on Windows
// %LOCALAPPDATA%\orvana\record.jsonl). The bell service keeps its own in its state folder.
QString desktopRecordPath();

// Who made a change: the caller's user as the system knows it.
struct Who {
    uint uid = 0;
    QString name; // empty when the system has no name for the uid
    static Who of(uint uid);
    static Who currentUser();
};

} // namespace orvana::record
