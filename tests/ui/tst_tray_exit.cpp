// The notification-area icon, hiding into it, and leaving the program: the icon's messages, the
// question before leaving, and the icon going and coming. How the window folds away and when the
// program may end is the bell controller's (tests/core/tst_hide_and_exit.cpp).
#include "harness.h"

#include "ui/platform/desktop_tray_icon_unix.h"
#include "ui/platform/qt_tray_icon.h"
#include "ui/today_window.h"
#include "ui/twips.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// Runs a function when a widget is shown (to reach back into the icon's callback from inside it).
class OnShow : public QObject {
public:
    explicit OnShow(std::function<void()> f) : m_f(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

// Started, shown, then hidden into the icon.
void hideAndWait(Harness& h)
{
    h.form().hideToTray();
    h.advanceMs(2000);
    QVERIFY(!h.form().isVisible());
    QCOMPARE(windowHeight(h.core), 0);
}

QMouseEvent mouse(QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    return QMouseEvent(type, at, at, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                       Qt::NoModifier);
}

} // namespace

class TrayExitTest : public QObject {
    Q_OBJECT
private slots:
    // The icon's tip: the caption " Orvana ", then the next bell that rings, as the window's
    // line says it, kept up as it changes.
    void iconCarriesTheTip()
    {
        Harness h;
        MainWindow& f = h.startShown();
        QVERIFY(h.tray.shown);
        QCOMPARE(h.tray.tip, QStringLiteral(" Orvana \nออดครั้งต่อไป วันนี้ 8:00:00"));
        QCOMPARE(f.nextBellLine->caption(), QStringLiteral("ออดครั้งต่อไป วันนี้ 8:00:00"));
        h.advanceTo(QTime(8, 0, 1));
        QCOMPARE(h.tray.tip, QStringLiteral(" Orvana \nออดครั้งต่อไป วันนี้ 9:00:00"));
        QCOMPARE(f.nextBellLine->caption(), QStringLiteral("ออดครั้งต่อไป วันนี้ 9:00:00"));
    }

    // A double click, the secondary button's release, and a D-Bus host's activate request or
    // the menu's "show the window" bring the window back; a plain click or the middle button do
    // nothing.
    void whatBringsTheWindowBack_data()
    {
        using A = TrayIcon::Action;
        QTest::addColumn<TrayIcon::Action>("action");
        QTest::addColumn<bool>("popsUp");
        QTest::newRow("primary click") << A::Clicked << false;
        QTest::newRow("primary double click") << A::DoubleClicked << true;
        QTest::newRow("secondary release, or a host asking for the menu") << A::ContextMenuRequested << true;
        QTest::newRow("middle click") << A::MiddleClicked << false;
        QTest::newRow("a host's activate request") << A::Activated << true;
        QTest::newRow("menu: show the window") << A::ShowWindowChosen << true;
        QTest::newRow("menu: today's bells") << A::TodayListChosen << false;
    }
    void whatBringsTheWindowBack()
    {
        QFETCH(TrayIcon::Action, action);
        QFETCH(bool, popsUp);
        Harness h;
        MainWindow& f = h.startShown();
        hideAndWait(h);

        h.tray.act(action);
        QCOMPARE(h.trayWindow->TrayMessage, action);
        QCOMPARE(h.trayWindow->TrayBusy, qint16(0));
        QCOMPARE((h.core.presence().phase == WindowPresence::Phase::Rising), popsUp);
        QCOMPARE(f.isVisible(), popsUp);
        h.advanceMs(2000);
        QCOMPARE(windowHeight(h.core), popsUp ? 6165 : 0);
        QCOMPARE(f.isVisible(), popsUp);
        // Today's bells come up in a window of their own.
        QCOMPARE(f.todayWindow() && f.todayWindow()->isVisible(), action == TrayIcon::Action::TodayListChosen);
    }

    // A callback that arrives while one is being handled is dropped.
    void busyCallbackIsDropped()
    {
        Harness h;
        MainWindow& f = h.startShown();
        hideAndWait(h);

        qint16 busyAfterNested = 0;
        int nested = 0;
        OnShow reenter([&] {
            ++nested;
            h.tray.act(TrayIcon::Action::ContextMenuRequested);
            busyAfterNested = h.trayWindow->TrayBusy;
        });
        f.installEventFilter(&reenter);
        h.tray.act(TrayIcon::Action::DoubleClicked);
        f.removeEventFilter(&reenter);
        QCOMPARE(nested, 1);
        QCOMPARE(busyAfterNested, qint16(-1)); // the nested call did not run (it would end with 0)
        QCOMPARE(h.trayWindow->TrayMessage, TrayIcon::Action::ContextMenuRequested);
        QCOMPARE(h.trayWindow->TrayBusy, qint16(0));
        QVERIFY(f.isVisible());

        // Still busy: the callback has no effect at all.
        hideAndWait(h);
        h.trayWindow->TrayBusy = -1;
        h.tray.act(TrayIcon::Action::DoubleClicked);
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Rising));
        QVERIFY(!f.isVisible());
        QCOMPARE(h.trayWindow->TrayBusy, qint16(-1));
    }

    void hideAsksForTheIconAgain_data()
    {
        QTest::addColumn<bool>("iconLost");
        QTest::newRow("icon present") << false;
        QTest::newRow("icon lost") << true;
    }
    void hideAsksForTheIconAgain()
    {
        QFETCH(bool, iconLost);
        Harness h;
        MainWindow& f = h.startShown();
        if (iconLost)
            h.tray.shown = false; // the notification area went away and came back
        const int adds = h.tray.addCalls;
        const QString tip = h.tray.tip;
        QTest::mouseClick(f.hideButton, Qt::LeftButton);
        QCOMPARE(h.tray.addCalls, adds + 1);
        QVERIFY(h.tray.shown);
        QCOMPARE(h.tray.tip, tip);
        QVERIFY(tip.startsWith(QStringLiteral(" Orvana \n")));
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking)); // folding away
        h.advanceMs(2000);
        QVERIFY(!f.isVisible());
        // Back by the icon.
        h.tray.act(TrayIcon::Action::DoubleClicked);
        h.advanceMs(2000);
        QVERIFY(f.isVisible());
        QCOMPARE(f.height(), px(6165));
    }

    void exitAnsweredNoChangesNothing()
    {
        Harness h;
        MainWindow& f = h.startShown();
        h.messages.answerYes = false;
        QTest::mouseClick(f.exitButton, Qt::LeftButton);
        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown[0].kind, QStringLiteral("yesno"));
        QCOMPARE(h.messages.shown[0].title, QStringLiteral("ยืนยัน"));
        QCOMPARE(h.messages.shown[0].text, QStringLiteral("คุณแน่ใจว่าต้องการออกจากโปรแกรม"));
        QVERIFY(h.tray.shown);
        QVERIFY(!h.core.ending());
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Sinking));
        h.advanceMs(3000);
        QVERIFY(f.isVisible());
        QCOMPARE(windowHeight(h.core), 6165);
        QCOMPARE(h.endProgramCalls, 0);
    }

    // Yes: the icon goes at once, and the program ends once the window has folded away.
    void exitAnsweredYesEndsAfterTheFoldAway()
    {
        Harness h;
        MainWindow& f = h.startShown();
        h.messages.answerYes = true;
        QTest::mouseClick(f.exitButton, Qt::LeftButton);
        QVERIFY(!h.tray.shown);
        QVERIFY(h.core.ending());
        h.advanceMs(100);
        QCOMPARE(h.endProgramCalls, 0);
        QVERIFY(f.isVisible());
        h.advanceMs(2000);
        QCOMPARE(h.endProgramCalls, 1);
        QVERIFY(!f.isVisible());
        QVERIFY(!h.tray.shown);
    }

    // The question does not hold the bell up.
    void bellsRingWhileTheQuestionIsOpen()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 50)));
        MainWindow& f = h.startShown();
        h.advanceTo(QTime(7, 59, 55));
        h.messages.answerYes = false;
        h.messages.whileAsking = [&] { h.advanceTo(QTime(8, 0, 30)); };
        QTest::mouseClick(f.exitButton, Qt::LeftButton);
        QCOMPARE(h.edges().size(), 10);
        QVERIFY(!h.serial.lineOn());
        QCOMPARE(h.endProgramCalls, 0);
    }

    void refusedSecondCopyLeavesNoIcon()
    {
        Harness h;
        h.anotherCopy = true;
        QVERIFY(!h.start());
        QVERIFY(!h.tray.shown);
        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown[0].kind, QStringLiteral("critical"));
    }

    // No notification area: the program runs, hides, and comes back at the next bell time.
    void withoutNotificationArea()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)));
        h.tray.available = false;
        MainWindow& f = h.startShown();
        QVERIFY(!h.tray.shown);
        QVERIFY(f.isVisible());
        hideAndWait(h);
        QVERIFY(!h.tray.shown);
        h.advanceTo(QTime(8, 0, 0, 500));
        QVERIFY(f.isVisible());
        h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(h.edges().size(), 10);
    }

    // The Qt icon: which of Qt's activations reach the program as which action.
    void qtIconActivations_data()
    {
        using A = TrayIcon::Action;
        QTest::addColumn<int>("reason");
        QTest::addColumn<QList<TrayIcon::Action>>("actions");
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << QList<A> { A::DoubleClicked };
        QTest::newRow("context") << int(QSystemTrayIcon::Context) << QList<A> { A::ContextMenuRequested };
        QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger) << QList<A> { A::Clicked };
        QTest::newRow("middle") << int(QSystemTrayIcon::MiddleClick) << QList<A> { A::MiddleClicked };
        QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << QList<A> {};
    }
    void qtIconActivations()
    {
        QFETCH(int, reason);
        QFETCH(QList<TrayIcon::Action>, actions);
        QtTrayIcon tray;
        QList<TrayIcon::Action> received;
        QObject::connect(&tray, &TrayIcon::acted, [&](TrayIcon::Action a) { received.append(a); });
        emit tray.systemTrayIcon().activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(received, actions);
    }

    // Where the icon has a window of its own (X11), the secondary button counts on its release.
    void qtIconSecondaryButtonCountsOnRelease()
    {
        using A = TrayIcon::Action;
        QtTrayIcon tray;
        QList<A> received;
        QObject::connect(&tray, &TrayIcon::acted, [&](A a) { received.append(a); });
        auto* iconWindow = new QWidget;
        tray.watchSecondaryRelease(iconWindow);

        QMouseEvent press = mouse(QEvent::MouseButtonPress, Qt::RightButton);
        QApplication::sendEvent(iconWindow, &press);
        emit tray.systemTrayIcon().activated(QSystemTrayIcon::Context); // what Qt makes of the press
        QCOMPARE(received, QList<A> {});
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, Qt::RightButton);
        QApplication::sendEvent(iconWindow, &release);
        QCOMPARE(received, QList<A> { A::ContextMenuRequested });

        QMouseEvent leftRelease = mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
        QApplication::sendEvent(iconWindow, &leftRelease);
        QCOMPARE(received.size(), 1);

        // Once that window is gone, Qt's own report counts again.
        delete iconWindow;
        emit tray.systemTrayIcon().activated(QSystemTrayIcon::Context);
        QCOMPARE(received, (QList<A> { A::ContextMenuRequested, A::ContextMenuRequested }));
    }

    // The icon on a desktop that hosts it over D-Bus: the host's requests and the menu's entries
    // reach the program as what they are (each of them brings the window back:
    // whatBringsTheWindowBack), and the exit entry as the exit.
    void desktopIconRequests_data()
    {
        using A = TrayIcon::Action;
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<TrayIcon::Action>>("actions");
        QTest::addColumn<int>("exits");
        QTest::newRow("activate") << "activate" << QList<A> { A::Activated } << 0;
        QTest::newRow("context menu") << "context" << QList<A> { A::ContextMenuRequested } << 0;
        QTest::newRow("menu: show the window") << "show" << QList<A> { A::ShowWindowChosen } << 0;
        QTest::newRow("menu: today's bells") << "today" << QList<A> { A::TodayListChosen } << 0;
        QTest::newRow("menu: exit") << "exit" << QList<A> {} << 1;
    }
    void desktopIconRequests()
    {
        QFETCH(QString, request);
        QFETCH(QList<TrayIcon::Action>, actions);
        QFETCH(int, exits);
        DesktopTrayIcon tray(QStringLiteral("show"), QStringLiteral("today"), QStringLiteral("exit"));
        QList<TrayIcon::Action> received;
        int exitRequests = 0;
        QObject::connect(&tray, &TrayIcon::acted, [&](TrayIcon::Action a) { received.append(a); });
        QObject::connect(&tray, &TrayIcon::exitWanted, [&] { ++exitRequests; });
        StatusNotifierItem& item = tray.item();
        if (request == QLatin1String("activate"))
            emit item.activated();
        else if (request == QLatin1String("context"))
            emit item.contextMenuRequested();
        else if (request == QLatin1String("show"))
            emit item.showWindowChosen();
        else if (request == QLatin1String("today"))
            emit item.todayListChosen();
        else
            emit item.exitChosen();
        QCOMPARE(received, actions);
        QCOMPARE(exitRequests, exits);
    }

    // The icon menu's exit, chosen while the window is hidden: the same question as the exit
    // button's; no keeps everything, yes removes the icon and ends the program.
    void iconMenuExitFromHiddenWindow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void iconMenuExitFromHiddenWindow()
    {
        QFETCH(bool, yes);
        Harness h;
        MainWindow& f = h.startShown();
        hideAndWait(h);
        h.messages.answerYes = yes;
        emit h.tray.exitWanted();
        QCOMPARE(h.messages.shown.size(), 1);
        QCOMPARE(h.messages.shown[0].kind, QStringLiteral("yesno"));
        QCOMPARE(h.messages.shown[0].text, QStringLiteral("คุณแน่ใจว่าต้องการออกจากโปรแกรม"));
        QCOMPARE(h.tray.shown, !yes);
        h.advanceMs(3000);
        QCOMPARE(h.endProgramCalls, yes ? 1 : 0);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TrayExitTest)
#include "tst_tray_exit.moc"
