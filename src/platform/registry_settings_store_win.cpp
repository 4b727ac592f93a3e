/*
 * Stores settings as registry values through a QSettings object opened afresh in each call.
 * Section and key are joined with a slash, which QSettings takes as the step into a subkey. The
 * outcome of the latest save() is kept in m_saveStatus, whereas readStatus() probes the registry
 * each time.
 */
#include "platform/registry_settings_store_win.h"

#include <QSettings>

namespace orvana {

// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\<section>, one string
// value per key: the registry matches names without regard to case by itself.
static QString registryPath()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\")
        + SettingsStore::applicationName();
}

// A missing value and a stored empty one both give an empty string; contains() tells them apart.
QString RegistrySettingsStore::get(const QString& section, const QString& key)
{
    QSettings settings(registryPath(), QSettings::NativeFormat);
    return settings.value(section + QLatin1Char('/') + key).toString();
}

QStringList RegistrySettingsStore::keys(const QString& section)
{
    QSettings settings(registryPath(), QSettings::NativeFormat);
    // childKeys() lists just the values directly in this section, not those in subkeys.
    settings.beginGroup(section);
    return settings.childKeys();
}

bool RegistrySettingsStore::contains(const QString& section, const QString& key)
{
    QSettings settings(registryPath(), QSettings::NativeFormat);
    return settings.contains(section + QLatin1Char('/') + key);
}

bool RegistrySettingsStore::save(const QList<Entry>& entries)
{
    QSettings settings(registryPath(), QSettings::NativeFormat);
    for (const Entry& e : entries)
        settings.setValue(e.section + QLatin1Char('/') + e.key, e.value);
    // Flushes the writes before status() is read, so that their errors are counted. Where a
    // section and key occur twice in `entries`, the later value stays.
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        m_saveStatus = {};
        return true;
    case QSettings::AccessError:
        m_saveStatus = { StoreProblem::ReadOnly, {} };
        return false;
    default:
        m_saveStatus = { StoreProblem::Failed, {} };
        return false;
    }
}

StoreStatus RegistrySettingsStore::readStatus()
{
    QSettings settings(registryPath(), QSettings::NativeFormat);
    // The list itself is not needed; asking for it makes QSettings access the key before its
    // status is checked.
    settings.childGroups();
    if (settings.status() == QSettings::AccessError)
        return { StoreProblem::NoPermission, {} };
    return {};
}

QString RegistrySettingsStore::location() const
{
    return registryPath();
}

} // namespace orvana
