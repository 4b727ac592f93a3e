/*
 * Lists the machine's serial ports from sysfs and tells whether a port could be opened, without
 * opening it. listPorts first maps each real device node to its by-id link, then walks the tty
 * class and uses that map to give a port its lasting name. check passes its path on to
 * checkPortWithoutOpening, which asks for the file's status and access rights and looks up group
 * and user only after a refusal. m_dev and m_sys are the roots listPorts reads below; nothing here
 * changes them.
 */
#include "platform/system_port_inspector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvana {

namespace {

// A file that can't be opened and a blank one both give an empty string, which callers take as no
// value. Trimming removes the newline that ends a sysfs value.
QString readSysfs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The USB product name of a tty, found by walking up from its device node in sysfs.
QString usbProduct(const QString& ttyDir)
{
    QString dir = QFileInfo(ttyDir + QStringLiteral("/device")).canonicalFilePath();
    // The device link leads to a node below the USB device that holds the product file. For
    // .../1-2/1-2:1.0/ttyUSB0 the third look, in 1-2, finds it; four looks are the limit.
    for (int up = 0; up < 4 && !dir.isEmpty(); ++up) {
        const QString product = readSysfs(dir + QStringLiteral("/product"));
        if (!product.isEmpty()) {
            const QString maker = readSysfs(dir + QStringLiteral("/manufacturer"));
            return maker.isEmpty() || product.startsWith(maker) ? product : maker + QLatin1Char(' ') + product;
        }
        dir = QFileInfo(dir).path();
    }
    return {};
}

bool inGroupList(const char* user, gid_t primary, gid_t group)
{
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // Too small a buffer gives -1 and puts the needed number in count: with 80 groups, the list
    // grows from 64 to 80 and the second call fills it.
    if (::getgrouplist(user, primary, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(user, primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}

} // namespace

QList<PortInspector::Port> SystemPortInspector::listPorts()
{
    // Stable names of the USB adapters: /dev/serial/by-id/<name> -> /dev/ttyUSB0.
    QHash<QString, QString> stableName;
    const QDir byId(m_dev + QStringLiteral("/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        stableName.insert(link.canonicalFilePath(), link.absoluteFilePath());

    QList<Port> ports;
    const QDir ttys(m_sys + QStringLiteral("/class/tty"));
    for (const QString& name : ttys.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString sys = ttys.filePath(name);
        if (!QFileInfo::exists(sys + QStringLiteral("/device")))
            continue; // virtual terminals, ptys
        Port port;
        const QString dev = m_dev + QLatin1Char('/') + name;
        // The by-id link stays the same when replugging changes the number in ttyUSB0; without a
        // link the plain node path is used.
        port.path = stableName.value(QFileInfo(dev).canonicalFilePath(), dev);
        if (name.startsWith(QLatin1String("ttyS"))) {
            // The 8250 driver keeps a node for every possible port; type 0 means no UART there.
            const QString type = readSysfs(sys + QStringLiteral("/type"));
            if (type.isEmpty() || type == QLatin1String("0"))
                continue;
            port.kind = Port::Kind::Builtin;
        } else if (name.startsWith(QLatin1String("ttyUSB"))) {
            port.kind = Port::Kind::UsbAdapter;
            port.product = usbProduct(sys);
        } else if (name.startsWith(QLatin1String("ttyACM"))) {
            port.kind = Port::Kind::UsbModem;
            port.product = usbProduct(sys);
        }
        ports.append(port);
    }
    return ports;
}

PortInspector::Check SystemPortInspector::check(const QString& path)
{
    return checkPortWithoutOpening(path);
}

PortInspector::Check checkPortWithoutOpening(const QString& path)
{
    PortInspector::Check result;
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        // EACCES here means that a folder on the way may not be searched; other errors count as a
        // missing port.
        result.failure = errno == EACCES ? PortFailure::NotAllowed : PortFailure::Missing;
        return result;
    }
    // The effective ids decide what an open would be allowed.
    if (::faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return result;
    result.failure = PortFailure::NotAllowed;
    if (const group* g = ::getgrgid(st.st_gid))
        result.group = QString::fromLocal8Bit(g->gr_name);
    if (const passwd* pw = ::getpwuid(::geteuid())) {
        result.user = QString::fromLocal8Bit(pw->pw_name);
        // In the group already, but this session's groups were fixed at its log-in.
        result.memberNotYet = inGroupList(pw->pw_name, pw->pw_gid, st.st_gid);
    }
    return result;
}

} // namespace orvana
