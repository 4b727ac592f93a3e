#pragma once

#include "record/record.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace orvana::record {

// The record's one writer, on a thread of its own: whatever the disk does, no bell waits for it.
// Anyone posts entries (post() is thread-safe and returns at once); they are written in the
// order posted. While the file refuses, entries wait in memory (the newest kRetainedWhileFailing
// of them) and are tried again every kRetryMs and at each new entry; the refusal is said once
// (failed), and the end of it (recovered), when the waiting entries are in the file. Entries
// that could not wait are counted, and the count is recorded when the file takes entries again.
class RecordWriter : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kRetainedWhileFailing = 2000;
    static constexpr int kRetryMs = 30'000;

    // `echo` sees each entry once, as it is taken (on the writer's thread): the service writes
    // it to standard error, for the journal.
    using Echo = std::function<void(const Entry&)>;
    RecordWriter(QString path, Limits limits = {}, Echo echo = {}, QObject* parent = nullptr);

    // From any thread.
    void post(const Entry& entry);

    // ---- on the writer's thread
    void add(const Entry& entry);
    // The record as a reader asks for it, with the entries that wait to be written.
    Reading read(const QDateTime& since, qsizetype limit);
    bool failing() const { return m_failing; }
    const RecordFile& file() const { return m_file; }

signals:
    void failed(const QString& why);
    void recovered();

private:
    void writeWaiting();

    RecordFile m_file;
    Echo m_echo;
    QList<Entry> m_waiting;
    qsizetype m_lost = 0;
    bool m_failing = false;
    QTimer m_retry;
};

} // namespace orvana::record
