#pragma once

#include <QList>
#include <QString>

namespace orvana {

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
    // Writes the entries, in order, as one durable step: when it returns true, all of them
    // survive a crash of the program; a crash or power cut during the call leaves either all
    // or none of them. False when they could not be stored (nothing then changes).
    virtual bool save(const QList<Entry>& entries) = 0;

    bool save(const QString& section, const QString& key, const QString& value)
    {
        return save(QList<Entry> { Entry { section, key, value } });
    }
};

} // namespace orvana
