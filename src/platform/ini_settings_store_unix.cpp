#include "platform/ini_settings_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvana {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What an error of reading the file means to the user.
StoreStatus readFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return { StoreProblem::NoPermission, systemText(error) };
    case EISDIR:
        return { StoreProblem::NotAFile, systemText(error) };
    default:
        return { StoreProblem::Failed, systemText(error) };
    }
}

// What an error of writing means to the user. Root is stopped by a read-only mount (EROFS) or
// a locked file (EPERM) where permissions would not stop it.
StoreStatus writeFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return { StoreProblem::ReadOnly, systemText(error) };
    case ENOSPC:
    case EDQUOT:
        return { StoreProblem::DiskFull, systemText(error) };
    case EISDIR:
        return { StoreProblem::NotAFile, systemText(error) };
    default:
        return { StoreProblem::Failed, systemText(error) };
    }
}

// The whole file, or false with errno's value in `error`.
bool readWhole(const QString& path, QByteArray* bytes, int* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    ::close(fd);
    *bytes = std::move(out);
    return true;
}

// mkdir -p, with the error of the step that failed.
bool makeDirectories(const QString& dir, int* error)
{
    const QStringList parts = QDir::cleanPath(dir).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        path += part.isEmpty() && path.isEmpty() ? QStringLiteral("/") : part + QLatin1Char('/');
        if (part.isEmpty())
            continue;
        if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0 && errno != EEXIST) {
            *error = errno;
            return false;
        }
    }
    if (!QFileInfo(dir).isDir()) {
        *error = ENOTDIR;
        return false;
    }
    return true;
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
// ".settings.ini." and the six letters or digits mkstemp put in place of the Xs. (A plain test,
// not a shared pattern object: stores may live on more than one thread.)
bool isOwnTemporary(const QString& name)
{
    const QLatin1String prefix(".settings.ini.");
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

void removeStaleTemporaries(const QString& dir)
{
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (isOwnTemporary(entry.fileName()) && entry.lastModified().toUTC() < cutOff)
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
    m_valuesDamaged = false; // new bytes: whoever reads them decides again
    m_readable = true;
    m_readStatus = {};
    if (!stamp.exists)
        return; // a store never written: every key is missing
    int error = 0;
    if (QFileInfo(m_path).isDir()) {
        m_readable = false;
        m_readStatus = readFailure(EISDIR);
        return;
    }
    if (!readWhole(m_path, &m_loadedBytes, &error)) {
        m_readable = false;
        m_readStatus = readFailure(error);
        m_loadedBytes.clear();
        return;
    }
    m_lines = parse(m_loadedBytes, &m_damaged);
}

StoreStatus IniSettingsStore::readStatus()
{
    refresh();
    return m_readable ? StoreStatus {} : m_readStatus;
}

IniSettingsStore::Damage IniSettingsStore::damage()
{
    refresh();
    Damage d;
    if (!m_damaged)
        return d;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Garbage) {
            d.lineNumbers.append(int(i + 1));
            d.lines.append(m_lines[i].raw);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(m_loadedBytes);
    d.notText = decoder.hasError() || text.contains(QChar(0));
    return d;
}

void IniSettingsStore::keepCopyBeforeNextSave()
{
    refresh();
    if (m_readable && m_stamp.exists)
        m_valuesDamaged = true;
}

QString IniSettingsStore::takeDamagedCopy()
{
    if (m_damagedCopyTold)
        return {};
    m_damagedCopyTold = true;
    return m_damagedCopy;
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

QStringList IniSettingsStore::keys(const QString& section)
{
    refresh();
    QStringList out;
    bool inSection = false;
    for (const Line& line : std::as_const(m_lines)) {
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Line::Entry
                 && std::none_of(out.cbegin(), out.cend(), [&](const QString& k) { return sameName(k, line.name); }))
            out.append(line.name);
    }
    return out;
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
    if (!m_readable) {
        // Never replace a file we could not read.
        m_saveStatus = m_readStatus.problem == StoreProblem::NotAFile
            ? m_readStatus
            : StoreStatus { StoreProblem::Unreadable, m_readStatus.systemText };
        return false;
    }
    const QList<Line> before = m_lines;
    for (const Entry& e : entries)
        put(e.section, e.key, e.value);
    const QByteArray bytes = serialise(m_lines);
    // Every time a damaged file is replaced, not only the first: it may have been damaged again.
    // A copy already made of these very bytes (by a save that then failed) is not made twice.
    if ((m_damaged || m_valuesDamaged)
        && QCryptographicHash::hash(m_loadedBytes, QCryptographicHash::Sha256) != m_damagedCopyOf) {
        m_saveStatus = keepDamagedCopy();
        if (!m_saveStatus.ok()) {
            m_lines = before;
            return false;
        }
    }
    m_saveStatus = writeAtomically(bytes);
    if (!m_saveStatus.ok()) {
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
    m_valuesDamaged = false;
    m_stamp = currentStamp();
    m_checkedAtNs = wallNs();
    return true;
}

StoreStatus IniSettingsStore::keepDamagedCopy()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    const QByteArray name = QFile::encodeName(copy);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return writeFailure(errno);
    int error = 0;
    if (!writeAll(fd, m_loadedBytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(name.constData());
        return writeFailure(error);
    }
    syncDirectory(QFileInfo(m_path).absolutePath()); // the copy's name is on disk before the file is replaced
    m_damagedCopy = copy;
    m_damagedCopyOf = QCryptographicHash::hash(m_loadedBytes, QCryptographicHash::Sha256);
    m_damagedCopyTold = false;
    return {};
}

StoreStatus IniSettingsStore::writeAtomically(const QByteArray& bytes)
{
    const QFileInfo info(m_path);
    const QString dir = info.absolutePath();
    int error = 0;
    if (!QFileInfo(dir).isDir()) {
        if (!makeDirectories(dir, &error))
            return writeFailure(error);
        syncDirectory(QFileInfo(dir).absolutePath()); // the new directory's name is on disk
    }
    const QByteArray finalPath = QFile::encodeName(m_path);
    struct stat st {};
    const bool exists = ::stat(finalPath.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return writeFailure(EISDIR);
    // A store without write permission stays as it is, also for a user (root) whom the
    // permission would not stop: the file's mode says it is not to be written.
    if (exists && (st.st_mode & 0222) == 0)
        return writeFailure(EACCES);
    if (exists && ::access(finalPath.constData(), W_OK) != 0)
        return writeFailure(errno);

    if (!m_swept) {
        removeStaleTemporaries(dir);
        m_swept = true;
    }

    QByteArray tmpl = QFile::encodeName(dir + QLatin1String(kTemporaryName));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return writeFailure(errno);
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tmpl.constData(), finalPath.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tmpl.constData());
        return writeFailure(error);
    }
    syncDirectory(dir);
    return {};
}

} // namespace orvana
