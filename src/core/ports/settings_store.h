#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvana {

// Why the store could not be read or written, in the words the program tells the user.
enum class StoreProblem {
    None,
    NoPermission, // reading: the file is there, but this user may not read it
    NotAFile,     // a folder (or something else that is not a file) stands where the file belongs
    Unreadable,   // saving: the file is there but could not be read, so it is not replaced
    ReadOnly,     // the file or its folder cannot be written (permissions, a read-only disk, locked)
    DiskFull,     // no space (or no quota) left
    Failed,       // anything else; the system's own text says what
};

struct StoreStatus {
    StoreProblem problem = StoreProblem::None;
    QString systemText; // the operating system's description of the error, when it gave one
    bool ok() const { return problem == StoreProblem::None; }
    bool operator==(const StoreStatus&) const = default;
};

// The per-user store the schedule lives in between runs. Every value is a text, addressed by a
// section and a key under the fixed application name; section and key names match without
// regard to letter case. A key never written reads as the empty text.
class SettingsStore {
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    static QString applicationName() { return QStringLiteral("kavro programmingqep"); }

    virtual ~SettingsStore() = default;

    // The stored text, or the empty text when the key (or the store) cannot be read.
    virtual QString get(const QString& section, const QString& key) = 0;
    // Whether the key exists at all (an empty value counts as existing).
    virtual bool contains(const QString& section, const QString& key) = 0;
    // The keys a section holds, as spelled in the store, each once (for lists kept one key an
    // entry, whose keys a person editing the store may leave gaps between).
    virtual QStringList keys(const QString& section) = 0;
    // Writes the entries, in order, as one durable step: when it returns true, all of them
    // survive a crash of the program; a crash or power cut during the call leaves either all
    // or none of them. False when they could not be stored (nothing then changes);
    // lastSaveStatus() says why.
    virtual bool save(const QList<Entry>& entries) = 0;

    bool save(const QString& section, const QString& key, const QString& value)
    {
        return save(QList<Entry> { Entry { section, key, value } });
    }

    // Why the last save failed (None after one that succeeded).
    virtual StoreStatus lastSaveStatus() const = 0;
    // Whether the store can be read now. A store never written can: it holds no keys.
    virtual StoreStatus readStatus() = 0;
    // Where the store is, as the user would look for it (a file's path).
    virtual QString location() const = 0;
    // Where a damaged store was copied aside before it was replaced, the first time it is asked
    // after the copy was made; empty otherwise. Each copy is told once.
    virtual QString takeDamagedCopy() { return {}; }
    // The program found a value in the store that it cannot use (a hand edit gone wrong): the
    // next save that replaces the store keeps a copy of it as it stands first, as it does for a
    // store that cannot be parsed (told by takeDamagedCopy). A store with no file to copy
    // does nothing.
    virtual void keepCopyBeforeNextSave() {}
};

} // namespace orvana
