#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvana {

// Who a caller of the service is, and whether it may do what it asks. Lives on the bus's thread.
//
// The caller is what the bus says of its connection (GetConnectionCredentials: its user and its
// groups), never what a call says of itself. Root and the members of the bell's administrators'
// group may do everything. Anyone else is asked about at polkit's authority (CheckAuthorization,
// subject system-bus-name, with interaction only when the call allows it); a polkit that answers
// with an error, or none at all, refuses.
class CallerRights : public QObject {
    Q_OBJECT
public:
    enum class Verdict { Allowed, Refused, Failed };
    using Done = std::function<void(Verdict verdict, const QString& why)>;

    CallerRights(QDBusConnection connection, QString adminGroup, QObject* parent = nullptr);

    // Decides whether the sender of `call` may take `action`; `done` runs on this thread, at
    // once or when polkit has answered.
    void check(const QDBusMessage& call, const QString& action, Done done);
    // The bus says a connection has gone: what is known of it is forgotten.
    void forget(const QString& uniqueName);

    struct Credentials {
        uint uid = 0;
        QList<uint> groups;
    };
    // What the bus says of a connection (asked once per connection); none when it will not say.
    std::optional<Credentials> credentials(const QString& uniqueName);

private:
    std::optional<uint> adminGid() const;

    QDBusConnection m_connection;
    QString m_adminGroup;
    QHash<QString, Credentials> m_known;
};

} // namespace orvana
