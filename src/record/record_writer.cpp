/*
 * Passes posted entries through a waiting list into the record file. Each new entry and each tick
 * of the retry timer runs the same writeWaiting, which stops at the first refusal, so the order is
 * kept. m_failing holds from that refusal until the list has been written out.
 */
#include "record/record_writer.h"

namespace orvana::record {

RecordWriter::RecordWriter(QString path, Limits limits, Echo echo, QObject* parent)
    : QObject(parent), m_file(std::move(path), limits), m_echo(std::move(echo))
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &RecordWriter::writeWaiting);
}

void RecordWriter::post(const Entry& entry)
{
    // Queued even when called on the writer's own thread, so the caller does not wait for the
    // write; the call keeps its own copy of the entry.
    QMetaObject::invokeMethod(this, [this, entry] { add(entry); }, Qt::QueuedConnection);
}

void RecordWriter::add(const Entry& entry)
{
    if (m_echo)
        m_echo(entry);
    m_waiting.append(entry);
    writeWaiting();
    // Trimmed after the write attempt, so entries are dropped only while the file refuses; the
    // oldest go first.
    while (m_waiting.size() > kRetainedWhileFailing) {
        m_waiting.removeFirst();
        ++m_lost;
    }
}

void RecordWriter::writeWaiting()
{
    if (m_lost > 0) {
        // Said where the entries would have been: before the first that waited.
        const QDateTime at = m_waiting.isEmpty() ? QDateTime::currentDateTime() : m_waiting.first().at;
        const Entry lost { at, QStringLiteral("record"),
                           { { QStringLiteral("event"), QStringLiteral("lost") }, { QStringLiteral("count"), m_lost } } };
        if (const QString why = m_file.append(lost); !why.isEmpty()) {
            if (!m_failing) {
                m_failing = true;
                m_retry.start();
                emit failed(why);
            }
            return;
        }
        // Cleared only once the file has the count; a refused append must leave it for the next
        // try.
        m_lost = 0;
    }
    while (!m_waiting.isEmpty()) {
        if (const QString why = m_file.append(m_waiting.first()); !why.isEmpty()) {
            if (!m_failing) {
                m_failing = true;
                m_retry.start();
                emit failed(why);
            }
            return;
        }
        m_waiting.removeFirst();
    }
    if (m_failing) {
        m_failing = false;
        m_retry.stop();
        emit recovered();
    }
}

Reading RecordWriter::read(const QDateTime& since, qsizetype limit)
{
    // The caller's limit is applied further down, after the waiting entries, which are the newest,
    // have been added.
    Reading reading = readFile(m_file.path(), since, -1, m_file.limits().maxBytes);
    for (const Entry& entry : m_waiting) {
        if (!since.isValid() || entry.at >= since)
            reading.entries.append(entry);
    }
    if (limit >= 0 && reading.entries.size() > limit) {
        reading.more = true;
        reading.entries.remove(0, reading.entries.size() - limit);
    }
    return reading;
}

} // namespace orvana::record
