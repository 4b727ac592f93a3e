// Only controls the user can see take the focus and keys. The Tab chain walked with each panel
// put away and in its place: no stop on a control off screen, on a panel that is put away or
// moving, or under a panel; the focus going into a panel that comes in and back to the button
// that opened it when it goes; and no key working a control out of sight.
#include "bell_fixture.h"
#include "harness.h"

#include <QComboBox>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

QDateTime utc(const QTime& t)
{
    return QDateTime(QDate(2026, 3, 2), t, QTimeZone::utc());
}

void key(QEvent::Type type, int k, quint64 timestamp = 0)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QKeyEvent event(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), false);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

// Space pressed and released on the focused control, and its release believed.
void space(Harness& h)
{
    key(QEvent::KeyPress, Qt::Key_Space);
    key(QEvent::KeyRelease, Qt::Key_Space);
    h.advanceMs(KeyHold::kReleaseConfirmMs);
}

// Where a control stands in the window, and whether the user sees it: inside the window, on a
// panel that stands in its place, and under no panel that lies over it. Worked out from the
// geometry alone.
QString whyUnseen(MainWindow& f, QWidget* w)
{
    if (!w->isVisible())
        return QStringLiteral("hidden");
    const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
    if (!f.rect().contains(r))
        return QStringLiteral("off the window at %1,%2").arg(r.x()).arg(r.y());
    for (QWidget* panel : { static_cast<QWidget*>(f.editorFrame), static_cast<QWidget*>(f.devicePanel) }) {
        if (panel->isAncestorOf(w)) {
            const bool still = panel == f.editorFrame ? !f.Timer6->isEnabled() && !f.Timer7->isEnabled()
                                                      : !f.Timer13->isEnabled() && !f.Timer14->isEnabled();
            if (!still)
                return QStringLiteral("on a moving panel");
        }
    }
    // The device panel lies over everything else; the editor over the window's own controls.
    const QPoint centre = r.center();
    if (f.devicePanel->isVisible() && !f.devicePanel->isAncestorOf(w) && f.devicePanel->geometry().contains(centre))
        return QStringLiteral("under the device panel");
    if (f.editorFrame->isVisible() && w->parentWidget() == &f && f.editorFrame->geometry().contains(centre))
        return QStringLiteral("under the editor");
    return QString();
}

// The stops of Tab, from the current focus, once around the chain.
QList<QWidget*> tabStops(MainWindow& f)
{
    QList<QWidget*> stops;
    for (int i = 0; i < 400; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w || stops.contains(w))
            break;
        stops.append(w);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    Q_UNUSED(f);
    return stops;
}

QString names(const QList<QWidget*>& widgets)
{
    QStringList n;
    for (QWidget* w : widgets)
        n << w->objectName();
    return n.join(QLatin1Char(' '));
}

} // namespace

class FocusReachTest : public QObject {
    Q_OBJECT
private slots:
    // The four states of the panels: every Tab stop in sight; the buttons the user sees among
    // them, those covered not.
    void theTabChainStopsOnlyOnWhatIsSeen_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("device");
        QTest::newRow("both away") << false << false;
        QTest::newRow("device panel in") << false << true;
        QTest::newRow("editor in") << true << false;
        QTest::newRow("both in") << true << true;
    }
    void theTabChainStopsOnlyOnWhatIsSeen()
    {
        QFETCH(bool, editor);
        QFETCH(bool, device);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        if (editor)
            f.openEditor();
        if (device)
            f.openDevicePanel();
        h.advanceMs(3000);
        QCOMPARE(f.editorPlace(), editor ? MainWindow::PanelPlace::InPlace : MainWindow::PanelPlace::Away);
        QCOMPARE(f.devicePlace(), device ? MainWindow::PanelPlace::InPlace : MainWindow::PanelPlace::Away);
        QApplication::setActiveWindow(&f);
        QWidget* first = f.hideButton; // in sight in every state
        first->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> stops = tabStops(f);
        QVERIFY2(stops.size() >= 2, qPrintable(names(stops)));
        for (QWidget* w : stops) {
            const QString why = whyUnseen(f, w);
            QVERIFY2(why.isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") + why));
        }
        // Shift+Tab walks the same stops.
        QSet<QWidget*> back;
        for (int i = 0; i < stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.insert(QApplication::focusWidget());
        }
        QCOMPARE(back, QSet<QWidget*>(stops.begin(), stops.end()));

        const auto has = [&](QWidget* w) { return stops.contains(w); };
        QVERIFY(has(f.hideButton) && has(f.exitButton));
        QCOMPARE(has(f.emergencyButton), !editor && !device); // under either panel
        QCOMPARE(has(f.todayButton), !editor && !device);
        QCOMPARE(has(f.editButton), !editor);
        QCOMPARE(has(f.deviceButton), !editor);
        QCOMPARE(has(f.lineTestButton), device);
        QCOMPARE(has(f.portChooser), device);
        QCOMPARE(has(f.savePicture), editor);
        QCOMPARE(has(f.cancelPicture), editor);
        QCOMPARE(has(f.holidaysButton), editor); // below the device panel, as save and cancel are
        QCOMPARE(has(f.period(1).hourSelector), editor && !device); // the left column lies under the device panel
        if (editor && !device)
            // hide, exit; the rows with their days, the switch, the shutdown's days, the school
            // week for every bell time, the days off, save, cancel
            QCOMPARE(stops.size(), 2 + 24 * 5 + 1 + 2 + 1 + 2);
        if (!editor && !device)
            QCOMPARE(names(stops), QStringLiteral("Command1 Command8 Command3 TodayButton Command4 Command6"));
        if (device && !editor)
            QCOMPARE(names(stops), QStringLiteral("Command1 Command8 PortChooser Command11 Command4 Command6"));
    }

    // While a panel moves, nothing on it or under it takes the focus.
    void nothingOnAMovingPanel()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        f.openEditor();
        f.openDevicePanel();
        h.advanceMs(300);
        QCOMPARE(f.editorPlace(), MainWindow::PanelPlace::Moving);
        QCOMPARE(f.devicePlace(), MainWindow::PanelPlace::Moving);
        QApplication::setActiveWindow(&f);
        f.hideButton->setFocus(Qt::TabFocusReason);
        QCOMPARE(names(tabStops(f)), QStringLiteral("Command1 Command8"));
    }

    // Opened with Space, a panel takes the focus when it stands in its place (never left on the
    // gear it covers); put away with Escape, it gives the focus back to the button that opened
    // it.
    void theFocusGoesIntoAPanelAndBack_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("editor") << true;
        QTest::newRow("device panel") << false;
    }
    void theFocusGoesIntoAPanelAndBack()
    {
        QFETCH(bool, editor);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QApplication::setActiveWindow(&f);
        PictureButton* opener = editor ? f.editButton : f.deviceButton;
        opener->setFocus(Qt::TabFocusReason);
        space(h);
        h.advanceMs(16);
        if (editor) {
            // The gear is about to be covered: the window holds the focus until the editor
            // stands in its place.
            QCOMPARE(f.editButton->focusPolicy(), Qt::NoFocus);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&f));
        } else {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.deviceButton)); // still in sight
        }
        h.advanceMs(3000);
        QWidget* into = editor ? static_cast<QWidget*>(f.period(1).hourSelector) : f.portChooser;
        QCOMPARE(QApplication::focusWidget(), into);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        h.advanceMs(16);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&f));
        h.advanceMs(3000);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(opener));
    }

    // Saving with Space: the editor closes and the focus goes back to the gear.
    void afterASaveTheFocusIsOnTheGear()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QApplication::setActiveWindow(&f);
        f.editButton->setFocus(Qt::TabFocusReason);
        space(h);
        h.advanceMs(3000);
        f.savePicture->setFocus(Qt::TabFocusReason);
        space(h);
        h.advanceMs(3000);
        QCOMPARE(f.editorPlace(), MainWindow::PanelPlace::Away);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.editButton));
    }

    // The device panel closed while the editor is in: the circuit card lies under the editor,
    // so the focus goes into the editor.
    void backIntoTheEditorWhenTheOpenerIsCovered()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QApplication::setActiveWindow(&f);
        f.openEditor();
        h.advanceMs(3000);
        f.openDevicePanel();
        h.advanceMs(3000);
        f.portChooser->setFocus(Qt::TabFocusReason);
        f.closeDevicePanel();
        h.advanceMs(3000);
        QWidget* fw = QApplication::focusWidget();
        QVERIFY(fw && f.editorFrame->isAncestorOf(fw));
        QVERIFY2(whyUnseen(f, fw).isEmpty(), qPrintable(fw->objectName()));
    }

    // A key can never work a control that is not on screen: the line test on the put-away panel,
    // the emergency bell under the editor or under the device panel, even with the focus forced
    // onto them.
    void noKeyWorksAControlOutOfSight_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("line test, panel away") << "line test away";
        QTest::newRow("line test, panel moving") << "line test moving";
        QTest::newRow("emergency, under the editor") << "emergency under editor";
        QTest::newRow("emergency, under the device panel") << "emergency under device";
    }
    void noKeyWorksAControlOutOfSight()
    {
        QFETCH(QString, where);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = f.emergencyButton;
        if (where == QLatin1String("line test away")) {
            button = f.lineTestButton;
        } else if (where == QLatin1String("line test moving")) {
            button = f.lineTestButton;
            f.openDevicePanel();
            h.advanceMs(500);
        } else if (where == QLatin1String("emergency under editor")) {
            f.openEditor();
            h.advanceMs(3000);
        } else {
            f.openDevicePanel();
            h.advanceMs(3000);
        }
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isReachable());
        QApplication::setActiveWindow(&f);
        button->setFocus(Qt::OtherFocusReason); // forced: no Tab takes it there
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &press);
        h.advanceMs(1000);
        QVERIFY(!h.serial.lineOn());
        QVERIFY(h.serial.events().isEmpty());
        QVERIFY(!button->isHeld());
    }

    // A key hold on the emergency bell ends at once when a panel starts to come over it.
    void aPanelComingOverAHeldButtonEndsTheHold()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        key(QEvent::KeyPress, Qt::Key_Space, 1000);
        h.advanceMs(500);
        QVERIFY(h.serial.lineOn());
        f.openDevicePanel(); // by the mouse
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!f.emergencyButton->isHeld());
    }

    // The window's first focus, when it is activated, is on the emergency bell.
    void theFirstFocusIsTheEmergencyBell()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.emergencyButton));
    }
};

QTEST_MAIN(FocusReachTest)
#include "tst_focus_reach.moc"
