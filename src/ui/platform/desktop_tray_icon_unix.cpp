#include "ui/platform/desktop_tray_icon_unix.h"

#include "ui/platform/qt_tray_icon.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace orvana {

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

DesktopTrayIcon::DesktopTrayIcon(const QString& showLabel, const QString& todayLabel, const QString& exitLabel)
    : m_item(QDBusConnection::sessionBus(), showLabel, todayLabel, exitLabel)
{
    // The host's activate request comes on a left or double click on the item, as the host
    // decides. Hosts without menus of their own ask for the context menu on a right click.
    connect(&m_item, &StatusNotifierItem::activated, this, [this] { emit acted(Action::Activated); });
    connect(&m_item, &StatusNotifierItem::showWindowChosen, this, [this] { emit acted(Action::ShowWindowChosen); });
    connect(&m_item, &StatusNotifierItem::todayListChosen, this, [this] { emit acted(Action::TodayListChosen); });
    connect(&m_item, &StatusNotifierItem::contextMenuRequested, this, [this] { emit acted(Action::ContextMenuRequested); });
    connect(&m_item, &StatusNotifierItem::exitChosen, this, &TrayIcon::exitWanted);
    connect(&m_item, &StatusNotifierItem::hostPresenceChanged, this, &DesktopTrayIcon::place);
}

DesktopTrayIcon::~DesktopTrayIcon() = default;

void DesktopTrayIcon::add(const QIcon& icon, const QString& tip)
{
    if (!m_wanted) {
        m_icon = icon;
        m_tip = tip;
        m_wanted = true;
    }
    place();
}

void DesktopTrayIcon::remove()
{
    m_wanted = false;
    place();
}

void DesktopTrayIcon::setTip(const QString& tip)
{
    m_tip = tip;
    m_item.setTip(tip);
    if (m_embedded)
        m_embedded->setTip(tip);
}

void DesktopTrayIcon::place()
{
    // On the bus whenever asked for: a watcher that comes later is told of it, and its host
    // shows it.
    if (m_wanted)
        m_item.show(m_icon, m_tip);
    else
        m_item.hide();

    const bool embedded = m_wanted && !m_item.hostPresent() && onX11();
    if (embedded) {
        if (!m_embedded) {
            m_embedded = std::make_unique<QtTrayIcon>();
            connect(m_embedded.get(), &TrayIcon::acted, this, &TrayIcon::acted);
        }
        m_embedded->setTip(m_tip);
        m_embedded->add(m_icon, m_tip);
    } else if (m_embedded) {
        m_embedded->remove();
    }
}

} // namespace orvana
