#pragma once

#include "core/ports/settings_store.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace orvana {

// Test double: keys in memory, every operation logged in order, failures on demand.
class MemorySettingsStore final : public SettingsStore {
public:
    struct Op {
        QString kind; // "get" or "save"
        QString section;
        QString key;
        QString value;
    };

    QString get(const QString& section, const QString& key) override;
    bool contains(const QString& section, const QString& key) override;
    QStringList keys(const QString& section) override;
    bool save(const QList<Entry>& entries) override;
    using SettingsStore::save; // and the one-key form
    StoreStatus lastSaveStatus() const override { return m_saveStatus; }
    StoreStatus readStatus() override { return failReads ? StoreStatus { readProblem, QStringLiteral("test") } : StoreStatus {}; }
    QString location() const override { return path; }
    QString takeDamagedCopy() override { return std::exchange(damagedCopy, QString()); }
    // The next save that succeeds keeps a copy of the values as they were (copiedValues), and
    // names it in damagedCopy.
    void keepCopyBeforeNextSave() override;

    // Sets a value without logging (a store prepared by other means).
    void set(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    int size() const { return int(m_values.size()); }

    bool failReads = false;
    bool failWrites = false;
    // Why, when they fail.
    StoreProblem readProblem = StoreProblem::NoPermission;
    StoreProblem writeProblem = StoreProblem::ReadOnly;
    QString path = QStringLiteral("/home/teacher/.config/kavro programmingqep/settings.ini");
    // Told once by takeDamagedCopy, as a store that copied a damaged file aside would.
    QString damagedCopy;
    int copiesKept = 0;
    QMap<QString, QString> copiedValues;
    QString copiedValue(const QString& section, const QString& key) const { return copiedValues.value(id(section, key)); }
    QList<Op> log;
    // The number of entries of each save call, in order (one call is one durable step).
    QList<qsizetype> batches;

private:
    static QString id(const QString& section, const QString& key);
    QMap<QString, QString> m_values;
    StoreStatus m_saveStatus;
    bool m_copyWanted = false;
};

} // namespace orvana
