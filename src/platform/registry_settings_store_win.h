#pragma once

#include "core/ports/settings_store.h"

namespace orvana {

// Windows: the per-user registry area of classic per-application settings, so that a schedule
// kept by an earlier installation is read as it is.
class RegistrySettingsStore final : public SettingsStore {
public:
    QString get(const QString& section, const QString& key) override;
    bool contains(const QString& section, const QString& key) override;
    QStringList keys(const QString& section) override;
    bool save(const QList<Entry>& entries) override;
    StoreStatus lastSaveStatus() const override { return m_saveStatus; }
    StoreStatus readStatus() override;
    QString location() const override;

private:
    StoreStatus m_saveStatus;
};

} // namespace orvana
