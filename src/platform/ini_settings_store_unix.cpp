#include "platform/ini_settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <ctime>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvana {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

qint64 wallNs()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Where a save writes its new file before renaming it over the store; mkstemp fills in the Xs.
const char kTemporaryName[] = "/.settings.ini.XXXXXX";

// New files left behind by saves that never reached their rename (the program killed, the power
// cut), older than a minute so that a save in progress elsewhere is left alone.
void removeStaleTemporaries(const QString& dir)
{
    static const QRegularExpression own(QStringLiteral("^\\.settings\\.ini\\.[A-Za-z0-9]{6}$"));
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (own.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < cutOff)
            ::unlink(QFile::encodeName(entry.absoluteFilePath()).constData());
    }
}

} // namespace

IniSettingsStore::IniSettingsStore(QString path) : m_path(std::move(path)) {}

QString IniSettingsStore::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + applicationName() + QStringLiteral("/settings.ini");
}

IniSettingsStore::Stamp IniSettingsStore::currentStamp() const
{
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    // The change time moves with every write and cannot be set back by a tool that keeps the
    // modification time.
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

bool IniSettingsStore::stampIsRacy() const
{
    // A file changed within the file system's time-stamp granularity of our last look can be
    // changed again without its stamp moving (coarse time stamps tick every few milliseconds,
    // on some file systems every second or two). Such a stamp is not trusted: the bytes are
    // compared instead. Large files (damaged ones) are left to the stamp.
    constexpr qint64 kGranularityNs = 2'000'000'000;
    constexpr qint64 kCompareUpTo = 1 << 20;
    return m_stamp.exists && m_stamp.size <= kCompareUpTo
        && m_checkedAtNs - qMax(m_stamp.mtimeNs, m_stamp.ctimeNs) < kGranularityNs;
}

void IniSettingsStore::refresh()
{
    const Stamp stamp = currentStamp();
    if (m_loaded && stamp == m_stamp) {
        if (!stampIsRacy() || !m_readable)
            return;
        QFile file(m_path);
        const qint64 checkedAt = wallNs();
        if (file.open(QIODevice::ReadOnly) && file.readAll() == m_loadedBytes && file.error() == QFileDevice::NoError) {
            m_checkedAtNs = checkedAt;
            return;
        }
    }
    m_loaded = true;
    m_stamp = stamp;
    m_checkedAtNs = wallNs();
    m_lines.clear();
    m_loadedBytes.clear();
    m_damaged = false;
    m_readable = true;
    if (!stamp.exists)
        return; // a store never written: every key is missing
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(m_path).isDir()) {
        m_readable = false;
        return;
    }
    m_loadedBytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readable = false;
        m_loadedBytes.clear();
        return;
    }
    m_lines = parse(m_loadedBytes, &m_damaged);
}

QList<IniSettingsStore::Line> IniSettingsStore::parse(const QByteArray& bytes, bool* damaged)
{
    bool bad = false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        bad = true;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.contains(QChar(0)))
        bad = true;

    QList<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    lines.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString r = raw[i];
        while (r.endsWith(QLatin1Char('\r'))) // CR LF, and stray CRs before the end of the line
            r.chop(1);
        if (i == raw.size() - 1 && r.isEmpty())
            break; // the end-of-line of the last line
        Line line { Line::Blank, r, {}, {} };
        const QString t = r.trimmed();
        if (t.isEmpty()) {
            line.kind = Line::Blank;
        } else if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
            line.kind = Line::Comment;
        } else if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.size() - 2).trimmed();
        } else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq > 0) {
            line.kind = Line::Entry;
            line.name = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            if (line.name.isEmpty()) {
                line.kind = Line::Garbage;
                bad = true;
            }
        } else {
            line.kind = Line::Garbage;
            bad = true;
        }
        if (line.kind != Line::Garbage && r.contains(QChar(0)))
            line.kind = Line::Garbage;
        lines.append(line);
    }
    if (damaged)
        *damaged = bad;
    return lines;
}

QByteArray IniSettingsStore::serialise(const QList<Line>& lines)
{
    QString out;
    for (const Line& line : lines) {
        switch (line.kind) {
        case Line::Garbage:
            continue; // kept only in the damaged copy
        case Line::Entry:
            if (line.dirty) {
                out += line.name + QLatin1Char('=') + line.value;
                break;
            }
            out += line.raw;
            break;
        case Line::Section:
            out += line.dirty ? QLatin1Char('[') + line.name + QLatin1Char(']') : line.raw;
            break;
        default:
            out += line.raw;
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

int IniSettingsStore::findSection(const QString& section) const
{
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
            return int(i);
    return -1;
}

int IniSettingsStore::findEntry(const QString& section, const QString& key) const
{
    // The last matching entry wins, as with any INI reader that lets later lines override.
    int found = -1;
    bool inSection = section.isEmpty();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Line::Entry && sameName(line.name, key))
            found = int(i);
    }
    return found;
}

QString IniSettingsStore::get(const QString& section, const QString& key)
{
    refresh();
    const int i = findEntry(section, key);
    return i < 0 ? QString() : m_lines[i].value;
}

bool IniSettingsStore::contains(const QString& section, const QString& key)
{
    refresh();
    return findEntry(section, key) >= 0;
}

void IniSettingsStore::put(const QString& section, const QString& key, const QString& value)
{
    const int i = findEntry(section, key);
    if (i >= 0) {
        Line& line = m_lines[i];
        if (line.value != value) {
            line.value = value;
            line.dirty = true;
        }
        return;
    }
    Line entry { Line::Entry, {}, key, value, true };
    const int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && m_lines.last().kind != Line::Blank)
            m_lines.append(Line { Line::Blank, {}, {}, {} });
        m_lines.append(Line { Line::Section, {}, section, {}, true });
        m_lines.append(entry);
        return;
    }
    // After the last entry of that section (before trailing blanks and comments).
    qsizetype at = header + 1;
    for (qsizetype j = header + 1; j < m_lines.size() && m_lines[j].kind != Line::Section; ++j)
        if (m_lines[j].kind == Line::Entry || m_lines[j].kind == Line::Garbage)
            at = j + 1;
    m_lines.insert(at, entry);
}

bool IniSettingsStore::save(const QList<Entry>& entries)
{
    refresh();
    if (!m_readable)
        return false; // never replace a file we could not read
    const QList<Line> before = m_lines;
    for (const Entry& e : entries)
        put(e.section, e.key, e.value);
    const QByteArray bytes = serialise(m_lines);
    // Every time a damaged file is replaced, not only the first: it may have been damaged again.
    if (m_damaged && !keepDamagedCopy()) {
        m_lines = before;
        return false;
    }
    if (!writeAtomically(bytes)) {
        m_lines = before;
        return false;
    }
    // Our own write: remember it as read, so the next get does not parse it again.
    for (Line& line : m_lines) {
        if (line.dirty) {
            line.raw = line.kind == Line::Section ? QLatin1Char('[') + line.name + QLatin1Char(']')
                                                  : line.name + QLatin1Char('=') + line.value;
            line.dirty = false;
        }
    }
    m_lines.removeIf([](const Line& l) { return l.kind == Line::Garbage; });
    m_loadedBytes = bytes;
    m_damaged = false;
    m_stamp = currentStamp();
    m_checkedAtNs = wallNs();
    return true;
}

bool IniSettingsStore::keepDamagedCopy()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (out.write(m_loadedBytes) != m_loadedBytes.size() || !out.flush()) {
        out.remove();
        return false;
    }
    ::fsync(out.handle());
    out.close();
    syncDirectory(QFileInfo(m_path).absolutePath()); // the copy's name is on disk before the file is replaced
    m_damagedCopy = copy;
    return true;
}

bool IniSettingsStore::writeAtomically(const QByteArray& bytes)
{
    const QFileInfo info(m_path);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            return false;
        syncDirectory(QFileInfo(dir).absolutePath()); // the new directory's name is on disk
    }
    const QByteArray finalPath = QFile::encodeName(m_path);
    struct stat st {};
    const bool exists = ::stat(finalPath.constData(), &st) == 0;
    // A store without write permission stays as it is, also for a user (root) whom the
    // permission would not stop: the file's mode says it is not to be written.
    if (exists && (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(finalPath.constData(), W_OK) != 0))
        return false;

    if (!m_swept) {
        removeStaleTemporaries(dir);
        m_swept = true;
    }

    QByteArray tmpl = QFile::encodeName(dir + QLatin1String(kTemporaryName));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmpl.constData(), finalPath.constData()) == 0;
    if (!ok) {
        ::unlink(tmpl.constData());
        return false;
    }
    syncDirectory(dir);
    return true;
}

} // namespace orvana
