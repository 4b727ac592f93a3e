#pragma once

#include "ui/platform/status_notifier_item_unix.h"
#include "ui/platform/tray_icon.h"

#include <memory>

namespace orvana {

class QtTrayIcon;

// The icon on a Linux desktop. Where a panel hosts icons over D-Bus (a StatusNotifierItem host,
// as on KDE Plasma, Xfce, LXQt, Cinnamon, MATE and GNOME with the AppIndicator extension), the
// icon is an item on the session bus with a small menu; where there is none, it is the X11
// tray's embedded icon. Either kind of panel may come, go or restart at any time during the run:
// the icon follows, and there is never more than one.
class DesktopTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    // The menu's entries read `showLabel` (the window back), `todayLabel` (today's bells) and
    // `exitLabel` (the exit, with its question).
    DesktopTrayIcon(const QString& showLabel, const QString& todayLabel, const QString& exitLabel);
    ~DesktopTrayIcon() override;

    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;
    // Asked for and not removed since: it shows as soon as a panel can hold it.
    bool isShown() const override { return m_wanted; }
    void setTip(const QString& tip) override;

    StatusNotifierItem& item() { return m_item; }

private:
    // Puts the icon where it can be seen now: the bus item, and the embedded icon while no
    // D-Bus host shows the item.
    void place();

    StatusNotifierItem m_item;
    // Made the first time it is needed: Qt decides once, when the first one is made, whether
    // its icons go over D-Bus; made while a host is on the bus, it would be a second bus item.
    std::unique_ptr<QtTrayIcon> m_embedded;
    bool m_wanted = false;
    QIcon m_icon;
    QString m_tip;
};

} // namespace orvana
