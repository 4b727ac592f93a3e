#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

namespace orvana {

// The notification-area icon. Mouse actions on it arrive as the window message numbers the
// program reacts to (see TrayMouse).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    ~TrayIcon() override = default;
    // Shows the icon; a second add while it is shown changes nothing.
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;
    // Changes the tip, shown or not; the next add shows the tip it is given.
    virtual void setTip(const QString& tip) = 0;

signals:
    // A mouse action on the icon, as a TrayMouse value.
    void mouseMessage(int message);
    // The icon's menu asks to leave the program (the exit, with its question).
    void exitWanted();
};

// Mouse messages of the icon's callback.
namespace TrayMouse {
constexpr int Move = 512;
constexpr int LeftDown = 513;
constexpr int LeftUp = 514;
constexpr int LeftDoubleClick = 515;
constexpr int RightDown = 516;
constexpr int RightUp = 517;
constexpr int MiddleDown = 519;
constexpr int MiddleUp = 520;
}

} // namespace orvana
