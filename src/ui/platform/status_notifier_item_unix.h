#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace orvana {

class StatusNotifierItemAdaptor;
class TrayMenuAdaptor;

// The icon as most current Linux panels host it: a StatusNotifierItem on the session bus, with a
// small menu of its own (com.canonical.dbusmenu). The item registers with the watcher whenever one
// is on the bus: at its own start, and again each time a watcher starts or restarts, whether or not
// the item was there before it.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    // Menu entries, by their ids in the menu.
    enum MenuEntry { ShowWindowEntry = 1, ExitEntry = 2, TodayEntry = 3 };

    // The menu's three entries, in this order, read `showLabel`, `todayLabel` and `exitLabel`.
    StatusNotifierItem(const QDBusConnection& bus, const QString& showLabel, const QString& todayLabel,
                       const QString& exitLabel, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus (and before the watcher, if there is one), or takes it off.
    void show(const QIcon& icon, const QString& tip);
    void hide();
    bool isShown() const { return !m_serviceName.isEmpty(); }
    // The tip's first line is its title, the rest its text.
    void setTip(const QString& tip);
    const QString& serviceName() const { return m_serviceName; }

    // A watcher is on the bus and says a host that shows the items has registered with it.
    bool hostPresent() const { return m_hostPresent; }

    // What the item tells the host (read by the exported objects).
    QString title() const;
    QString toolTipText() const;
    const QIcon& icon() const { return m_icon; }

    // From the exported objects: requests of the host or of the menu. Each is passed on after
    // the call has been answered, so that what it leads to (a question, say) keeps no host waiting.
    void requestActivate();
    void requestContextMenu();
    void chooseMenuEntry(int id);

private slots:
    // The watcher says a host came or went.
    void onHostsChanged();

signals:
    void activated();            // a left or double click on the item
    void contextMenuRequested(); // a right click, on hosts that show no menus of their own
    void showWindowChosen();     // the menu's first entry
    void todayListChosen();      // the menu's entry for today's bells
    void exitChosen();           // the menu's exit entry
    void hostPresenceChanged(bool present);

private:
    void registerWithWatcher();
    void askWhetherHostPresent();
    void onWatcherOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void setHostPresent(bool present);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcherWatch = nullptr;
    QObject* m_itemObject = nullptr; // exported at /StatusNotifierItem
    QObject* m_menuObject = nullptr; // exported at /MenuBar
    StatusNotifierItemAdaptor* m_itemAdaptor = nullptr;
    QString m_serviceName;
    int m_shownCount = 0;
    QIcon m_icon;
    QString m_tip;
    bool m_hostPresent = false;
    quint64 m_hostQuery = 0; // the latest question to the watcher; older answers are dropped
};

} // namespace orvana
