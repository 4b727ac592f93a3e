#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

namespace orvana {

// The notification-area icon. What the user does with it arrives as an Action.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // What the user did with the icon. An icon embedded in the X11 tray reports its mouse
    // buttons; one hosted over D-Bus reports its host's requests and its menu's entries.
    enum class Action {
        Clicked,              // a click of the primary button
        DoubleClicked,        // a double click of the primary button
        MiddleClicked,        // a click of the middle button
        ContextMenuRequested, // the secondary button released; a host asking for the icon's menu
        Activated,            // a host's request to activate the icon (a click on it, by the host's rules)
        ShowWindowChosen,     // the icon's menu: show the window
        TodayListChosen,      // the icon's menu: today's bells
    };
    Q_ENUM(Action)

    ~TrayIcon() override = default;
    // Shows the icon; a second add while it is shown changes nothing.
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;
    // Changes the tip, shown or not; the next add shows the tip it is given.
    virtual void setTip(const QString& tip) = 0;

signals:
    // The user did something with the icon.
    void acted(orvana::TrayIcon::Action action);
    // The icon's menu asks to leave the program (the exit, with its question).
    void exitWanted();
};

} // namespace orvana
