/*
 * Decides whether the sender of a D-Bus call may take an action, and reports the verdict through a
 * callback. check() first gets the sender's user and groups from credentials(), which asks the bus
 * and keeps the answer in m_known. Root and members of the administrators' group are settled there
 * and then; for others a CheckAuthorization call goes out and the verdict comes when its watcher
 * finishes. So the callback may run before check() returns or minutes later, and callers must be
 * ready for both. forget() drops a kept answer once its connection has gone.
 */
#include "service/caller_rights.h"

#include "service/service_log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>

#include <grp.h>

#include <vector>

namespace orvana {

namespace {

// polkit's subject: a kind and its details, (sa{sv}).
struct PolkitSubject {
    QString kind;
    QVariantMap details;
};

// Writes the subject as one structure; the order of the fields is the signature polkit expects, so
// it must not change.
QDBusArgument& operator<<(QDBusArgument& arg, const PolkitSubject& subject)
{
    arg.beginStructure();
    arg << subject.kind << subject.details;
    arg.endStructure();
    return arg;
}

// Nothing here reads a subject back, but qDBusRegisterMetaType needs both operators to exist for
// the type.
const QDBusArgument& operator>>(const QDBusArgument& arg, PolkitSubject& subject)
{
    arg.beginStructure();
    arg >> subject.kind >> subject.details;
    arg.endStructure();
    return arg;
}

using Details = QMap<QString, QString>;

constexpr uint kAllowUserInteraction = 1;
// A password typed at an agent takes its time; a check without one is answered at once.
constexpr int kInteractiveTimeoutMs = 5 * 60 * 1000;
// Also the limit for the blocking question to the bus in credentials().
constexpr int kCheckTimeoutMs = 25 * 1000;
// What is kept of connections that have not gone yet (a unique name is never used again).
constexpr qsizetype kMaxKnown = 1024;

} // namespace

} // namespace orvana

// The macro has to stand at global scope, which is why the namespace is closed above and opened
// again below.
Q_DECLARE_METATYPE(orvana::PolkitSubject)

namespace orvana {

// The types are registered here so that check() can put them in a message: QtDBus cannot marshal a
// custom type inside a QVariant before that.
CallerRights::CallerRights(QDBusConnection connection, QString adminGroup, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_adminGroup(std::move(adminGroup))
{
    qDBusRegisterMetaType<PolkitSubject>();
    qDBusRegisterMetaType<Details>();
}

std::optional<uint> CallerRights::adminGid() const
{
    // Looked up at every check: a group made after the service started counts at once.
    const QByteArray name = m_adminGroup.toLocal8Bit();
    group entry {};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    // getgrnam_r returns 0 with a null result when there is no such group, so both are tested. In
    // either case no group is found, and check() goes on to polkit.
    if (::getgrnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return uint(found->gr_gid);
}

std::optional<CallerRights::Credentials> CallerRights::credentials(const QString& uniqueName)
{
    // The user and groups stay as first told until forget() or a clearing of the table. Only
    // answers are kept: after a failure the next call asks again.
    if (const auto known = m_known.constFind(uniqueName); known != m_known.cend())
        return *known;
    const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                            QStringLiteral("/org/freedesktop/DBus"),
                                                            QStringLiteral("org.freedesktop.DBus"),
                                                            QStringLiteral("GetConnectionCredentials"))
        << uniqueName;
    // This blocks the calling thread until the bus answers, for 25 seconds at most.
    const QDBusMessage reply = m_connection.call(ask, QDBus::Block, kCheckTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariantMap said = qdbus_cast<QVariantMap>(reply.arguments().first());
    // A bus that cannot tell the groups gives none: the group then counts for nothing.
    if (!said.contains(QStringLiteral("UnixUserID")))
        return std::nullopt;
    Credentials credentials;
    credentials.uid = said.value(QStringLiteral("UnixUserID")).toUInt();
    credentials.groups = qdbus_cast<QList<uint>>(said.value(QStringLiteral("UnixGroupIDs")));
    // A full table is emptied whole: at 1024 entries the next new caller clears it and becomes the
    // only one. Those cleared are simply asked about again.
    if (m_known.size() >= kMaxKnown)
        m_known.clear();
    m_known.insert(uniqueName, credentials);
    return credentials;
}

void CallerRights::forget(const QString& uniqueName)
{
    m_known.remove(uniqueName);
}

// Each path calls `done` once and then ends, so the order matters: unknown callers fail before any
// right is looked at, and root passes without a group lookup.
void CallerRights::check(const QDBusMessage& call, const QString& action, Done done)
{
    const QString caller = call.service();
    const std::optional<Credentials> who = credentials(caller);
    if (!who) {
        done(Verdict::Failed, QStringLiteral("the bus did not say who the caller is"));
        return;
    }
    if (who->uid == 0) {
        done(Verdict::Allowed, {});
        return;
    }
    if (const std::optional<uint> gid = adminGid(); gid && who->groups.contains(*gid)) {
        done(Verdict::Allowed, {});
        return;
    }

    const bool interactive = call.isInteractiveAuthorizationAllowed();
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                                      QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                      QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                                      QStringLiteral("CheckAuthorization"));
    // polkit is given the connection's unique name and finds the user behind it for itself.
    const PolkitSubject subject { QStringLiteral("system-bus-name"), { { QStringLiteral("name"), caller } } };
    ask << QVariant::fromValue(subject) << action << QVariant::fromValue(Details {})
        << uint(interactive ? kAllowUserInteraction : 0) << QString();
    // polkit, where it runs, is started by the bus on demand; where it does not, the call fails.
    auto* watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(ask, interactive ? kInteractiveTimeoutMs : kCheckTimeoutMs), this);
    const QString group = m_adminGroup;
    // The lambda copies `done`, the action and the group, since check() has returned by the time
    // it runs. With `this` as context and as the watcher's parent, no answer is delivered once
    // this object is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done, action, group](QDBusPendingCallWatcher*) {
        // Deletion waits for the event loop, so the watcher can still be read in the lines below.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            serviceLog(record::Priority::Warning, QStringLiteral("polkit could not decide %1 (%2): refused").arg(action, reply.errorMessage()));
            done(Verdict::Failed, QStringLiteral("polkit could not decide; only root and the group %1 may").arg(group));
            return;
        }
        bool authorised = false;
        bool challenge = false;
        Details details;
        // The answer is one structure (bba{ss}), and its fields must be read in this order. The
        // details are read but not used.
        const QDBusArgument result = reply.arguments().first().value<QDBusArgument>();
        result.beginStructure();
        result >> authorised >> challenge >> details;
        result.endStructure();
        // The challenge flag only chooses the wording of a refusal; it never allows anything.
        if (authorised)
            done(Verdict::Allowed, {});
        else
            done(Verdict::Refused,
                 challenge ? QStringLiteral("an administrator's password is needed (call allowing interaction)")
                           : QStringLiteral("not allowed: ask an administrator, or to be added to the group %1").arg(group));
    });
}

} // namespace orvana
