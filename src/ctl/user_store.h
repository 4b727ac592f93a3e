#pragma once

#include "core/ports/settings_store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvana::ctl {

// Why the store cannot be read at all, in the tool's own terms.
struct StoreAccess {
    enum class Problem {
        None,
        Folder,       // a folder stands where the file belongs
        NotAFile,     // something else that is not a plain file (a device, a pipe)
        NoPermission, // this user may not read it (or the folder it is in)
        Other,        // anything else; `systemText` says what
    };
    Problem problem = Problem::None;
    QString systemText; // the operating system's words, when it gave any
    bool ok() const { return problem == Problem::None; }
};

// What of a readable store could not be read: lines of the file that are not INI, bytes that
// are not text. Nothing for a sound store (and always nothing for the registry).
struct StoreDamage {
    QList<int> lineNumbers; // from 1
    QStringList lines;      // as they stand
    bool notText = false;
    bool any() const { return notText || !lineNumbers.isEmpty(); }
};

// The current user's store, the one the program uses, opened for reading only: the store it
// hands out refuses every save, and nothing here creates, locks, copies or changes a file or
// a folder.
class UserStore {
public:
    virtual ~UserStore() = default;

    // Where it is, as the user would look for it.
    virtual QString location() const = 0;
    // Whether it exists (a store never written does not, and reads as holding no keys).
    virtual bool exists() = 0;
    // Whether it can be read; looked at before anything is read from it.
    virtual StoreAccess access() = 0;
    // The store's keys, for reading.
    virtual SettingsStore& store() = 0;
    virtual StoreDamage damage() = 0;
};

std::unique_ptr<UserStore> openUserStore();

// A store that only reads: every save is refused and changes nothing.
class ReadOnlyStore final : public SettingsStore {
public:
    explicit ReadOnlyStore(SettingsStore& inner) : m_inner(inner) {}

    QString get(const QString& section, const QString& key) override { return m_inner.get(section, key); }
    bool contains(const QString& section, const QString& key) override { return m_inner.contains(section, key); }
    QStringList keys(const QString& section) override { return m_inner.keys(section); }
    bool save(const QList<Entry>&) override { return false; }
    using SettingsStore::save;
    StoreStatus lastSaveStatus() const override { return { StoreProblem::ReadOnly, {} }; }
    StoreStatus readStatus() override { return m_inner.readStatus(); }
    QString location() const override { return m_inner.location(); }

private:
    SettingsStore& m_inner;
};

} // namespace orvana::ctl
