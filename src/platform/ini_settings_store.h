#pragma once

#include "core/ports/settings_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvana {

// The store as a plain INI file a person can read and edit:
//
//     [Time]
//     h1=8
//     ...
//
// Section and key names match without regard to case; sections, keys, comments and blank lines
// the program does not know are kept as they are. Every save replaces the file atomically (a
// new file is written, flushed to disk and renamed over the old one), so a crash or power cut
// at any moment leaves either the old or the new file, never a broken one. A file that cannot
// be parsed, or one in which the program found a value it cannot use (keepCopyBeforeNextSave),
// is copied aside before it is first replaced. A file that exists but cannot be read
// is never replaced. A crash between writing the new file and the rename leaves the new file
// (".settings.ini.XXXXXX") behind; the first save of a run removes such files older than a minute.
// A save that fails leaves the file as it was and says why (lastSaveStatus).
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString path);

    QString get(const QString& section, const QString& key) override;
    bool contains(const QString& section, const QString& key) override;
    QStringList keys(const QString& section) override;
    bool save(const QList<Entry>& entries) override;
    using SettingsStore::save; // and the one-key form
    StoreStatus lastSaveStatus() const override { return m_saveStatus; }
    StoreStatus readStatus() override;
    QString location() const override { return m_path; }
    QString takeDamagedCopy() override;
    void keepCopyBeforeNextSave() override;

    const QString& path() const { return m_path; }
    // Where a damaged file was last copied before it was replaced (empty if never).
    const QString& damagedCopyPath() const { return m_damagedCopy; }
    // Whether the file as last read held lines that are not INI (or not UTF-8).
    bool isDamaged() const { return m_damaged; }
    // What of the file as it is now could not be read: each line that is not INI, numbered from
    // 1 and as it stands, and whether some of its bytes are not UTF-8 text. Reads only.
    struct Damage {
        QList<int> lineNumbers;
        QStringList lines;
        bool notText = false;
        bool any() const { return notText || !lineNumbers.isEmpty(); }
    };
    Damage damage();

    // $XDG_CONFIG_HOME/kavro programmingqep/settings.ini (~/.config when unset).
    static QString defaultPath();

    // Parsing and writing, exposed for the fuzzer and tests.
    struct Line {
        enum Kind { Blank, Comment, Section, Entry, Garbage } kind;
        QString raw;   // the line as read (without its end-of-line)
        QString name;  // section or key name, as spelled
        QString value; // for entries
        bool dirty = false;
    };
    static QList<Line> parse(const QByteArray& bytes, bool* damaged);
    static QByteArray serialise(const QList<Line>& lines);

private:
    void refresh();
    int findSection(const QString& section) const; // index of the last matching header, -1 for none
    int findEntry(const QString& section, const QString& key) const;
    void put(const QString& section, const QString& key, const QString& value);
    StoreStatus writeAtomically(const QByteArray& bytes);
    StoreStatus keepDamagedCopy();
    bool stampIsRacy() const;

    QString m_path;
    QList<Line> m_lines;
    QByteArray m_loadedBytes;
    bool m_readable = true;  // false: the file exists but could not be read
    StoreStatus m_readStatus; // why it could not be read
    StoreStatus m_saveStatus;
    bool m_damaged = false;
    bool m_valuesDamaged = false; // the program found values in these bytes it cannot use
    QString m_damagedCopy;
    bool m_damagedCopyTold = true;
    // What the file looked like when last read, to notice edits made by others.
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        qint64 mtimeNs = -1;
        qint64 ctimeNs = -1;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp&) const = default;
    } m_stamp;
    QByteArray m_damagedCopyOf; // digest of the bytes last copied aside
    bool m_loaded = false;
    bool m_swept = false; // stale new files of interrupted saves removed
    qint64 m_checkedAtNs = 0; // wall clock when the file's bytes were last known to match
    Stamp currentStamp() const;
};

} // namespace orvana
