#include "service/service_log.h"

#include <QByteArray>

#include <unistd.h>

namespace orvana {

void serviceLog(record::Priority priority, const QString& text)
{
    // One write() of the whole line: lines of two threads never interleave.
    const QByteArray line = '<' + QByteArray::number(int(priority)) + ">orvanad: " + text.simplified().toUtf8() + '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.constData() + done, size_t(line.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace orvana
