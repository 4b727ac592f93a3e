// What a screen reader is told and what its actions do, through Qt's accessibility interfaces
// (what the bridge to the accessibility bus reads; tests/e2e/test_accessibility.sh reads the bus
// itself): the window's role and name, the panels' names, every picture button a push button
// with a Press action, and Press on the two hold buttons ringing for 2 s, again from a further
// Press, ended at once by every other end of a press.
#include "bell_fixture.h"
#include "harness.h"

#include <QAccessible>
#include <QDialog>
#include <QtTest>

#include <functional>

using namespace orvana;
using namespace orvana::test;

using PressEnd = std::function<void(orvana::test::Harness&, orvana::MainWindow&, orvana::PictureButton*)>;
Q_DECLARE_METATYPE(PressEnd)

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kHoldNs = PictureButton::kAccessiblePressMs * kMs;

QDateTime utc(const QTime& t)
{
    return QDateTime(QDate(2026, 3, 2), t, QTimeZone::utc());
}

bool thai(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F)
            return true;
    return false;
}

QAccessibleInterface* a11y(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

bool press(QObject* o)
{
    QAccessibleInterface* iface = a11y(o);
    if (!iface || !iface->actionInterface())
        return false;
    const QString action = QAccessibleActionInterface::pressAction();
    if (!iface->actionInterface()->actionNames().contains(action))
        return false;
    iface->actionInterface()->doAction(action);
    return true;
}

bool indicatorShown(MainWindow& f)
{
    for (PictureBox* face : f.ringPictures())
        if (face->isHidden())
            return false;
    return !f.ringTextLabel->isHidden();
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowIsAWindowWithItsTitle()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QAccessibleInterface* w = a11y(&f);
        QVERIFY(w);
        QCOMPARE(w->role(), QAccessible::Window);
        QCOMPARE(w->text(QAccessible::Name), Texts::windowCaption());
        QVERIFY(thai(w->text(QAccessible::Name)));
    }

    void thePanelsHaveThaiNames()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        for (QWidget* panel : { static_cast<QWidget*>(f.boardFrame), static_cast<QWidget*>(f.editorFrame),
                                static_cast<QWidget*>(f.devicePanel) }) {
            QAccessibleInterface* p = a11y(panel);
            QCOMPARE(p->role(), QAccessible::Pane);
            QVERIFY2(thai(p->text(QAccessible::Name)), qPrintable(panel->objectName()));
        }
    }

    // Every picture button, the save and cancel pictures included, is a push button with a
    // Thai name and a Press action.
    void everyPictureButtonIsAPushButton()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QList<QWidget*> buttons;
        for (PictureButton* b : f.findChildren<PictureButton*>())
            buttons << b;
        buttons << f.savePicture << f.cancelPicture;
        QCOMPARE(buttons.size(), 12); // the window's seven, today's bells, the test, the days off, save and cancel
        for (QWidget* b : buttons) {
            QAccessibleInterface* i = a11y(b);
            QCOMPARE(i->role(), QAccessible::Button);
            QVERIFY2(thai(i->text(QAccessible::Name)), qPrintable(b->objectName()));
            QVERIFY2(i->actionInterface(), qPrintable(b->objectName()));
            QVERIFY2(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                     qPrintable(b->objectName()));
        }
        QCOMPARE(a11y(f.emergencyButton)->text(QAccessible::Name), QStringLiteral("ออดฉุกเฉิน"));
        QCOMPARE(a11y(f.todayButton)->text(QAccessible::Name), QStringLiteral("ออดวันนี้"));
        QCOMPARE(a11y(f.lineTestButton)->text(QAccessible::Name), QStringLiteral("ทดสอบการเชื่อมต่อ"));
        QCOMPARE(a11y(f.wiringPicture)->role(), QAccessible::Graphic); // a picture only
    }

    // A put-away panel and its controls are not showing; in its place, they are.
    void aPutAwayPanelIsNotShowing()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        const QList<QObject*> device = { f.devicePanel, f.lineTestButton, f.portChooser, f.portStatus, f.wiringPicture };
        for (QObject* o : device)
            QVERIFY2(a11y(o)->state().invisible, qPrintable(o->objectName()));
        QVERIFY(a11y(f.savePicture)->state().invisible);
        f.openDevicePanel();
        h.advanceMs(3000);
        for (QObject* o : device)
            QVERIFY2(!a11y(o)->state().invisible && !a11y(o)->state().offscreen, qPrintable(o->objectName()));
        // The emergency bell under it is not seen either.
        QVERIFY(a11y(f.emergencyButton)->state().offscreen);
        QVERIFY(!a11y(f.emergencyButton)->state().focusable);
        f.closeDevicePanel();
        h.advanceMs(3000);
        QVERIFY(a11y(f.devicePanel)->state().invisible);
        QVERIFY(!a11y(f.emergencyButton)->state().offscreen);
        QVERIFY(a11y(f.emergencyButton)->state().focusable);
    }

    // Press rings for 2 s: the emergency bell with its indicator, the line test without.
    void pressRingsForTwoSeconds_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::newRow("emergency") << true;
        QTest::newRow("line test") << false;
    }
    void pressRingsForTwoSeconds()
    {
        QFETCH(bool, emergency);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = h.holdButtonInReach(emergency);
        const QDateTime pressed = h.now();
        QVERIFY(press(button));
        QVERIFY(h.serial.lineOn());
        QCOMPARE(indicatorShown(f), emergency);
        QVERIFY(a11y(button)->state().pressed);
        h.advanceMs(PictureButton::kAccessiblePressMs - 1);
        QVERIFY(h.serial.lineOn());
        h.advanceMs(1);
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!indicatorShown(f));
        QVERIFY(!button->isHeld());
        QVERIFY(!button->isDown());
        h.advanceMs(3000);
        QCOMPARE(edgesAfter(h, pressed), (QList<EdgeAt> { { 0, true }, { kHoldNs, false } }));
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    // A further Press within the 2 s starts them again: one ring from the first Press to 2 s
    // after the last.
    void aFurtherPressStartsTheTwoSecondsAgain()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        const QDateTime pressed = h.now();
        QVERIFY(press(f.emergencyButton));
        h.advanceMs(1500);
        QVERIFY(press(f.emergencyButton));
        h.advanceMs(1999);
        QVERIFY(h.serial.lineOn());
        QVERIFY(press(f.emergencyButton));
        h.advanceMs(5000);
        QCOMPARE(edgesAfter(h, pressed), (QList<EdgeAt> { { 0, true }, { 3499 * kMs + kHoldNs, false } }));
        // After the end, a Press is a new ring.
        const QDateTime again = h.now();
        QVERIFY(press(f.emergencyButton));
        h.advanceMs(3000);
        QCOMPARE(edgesAfter(h, again).mid(2), (QList<EdgeAt> { { 0, true }, { kHoldNs, false } }));
    }

    // Every other end of a press ends a Press's ring at once.
    void everyOtherEndEndsAPress_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<PressEnd>("end");
        const auto both = [](const char* name, const PressEnd& end) {
            QTest::addRow("emergency, %s", name) << true << end;
            QTest::addRow("line test, %s", name) << false << end;
        };
        both("window hidden", [](Harness&, MainWindow& f, PictureButton*) { f.hide(); });
        both("folded away to the tray", [](Harness&, MainWindow& f, PictureButton*) { f.hideToTray(); });
        both("button disabled", [](Harness&, MainWindow&, PictureButton* b) { b->setEnabled(false); });
        both("window deactivated", [](Harness&, MainWindow& f, PictureButton*) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&f, &deactivate);
        });
        both("a dialog blocks the window", [](Harness&, MainWindow& f, PictureButton*) {
            auto* dialog = new QDialog(&f);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setModal(true);
            dialog->show();
            QCoreApplication::processEvents();
            dialog->close();
        });
        both("program ends", [](Harness&, MainWindow& f, PictureButton*) { f.endHeldPresses(); });
        both("a mouse press and release on it", [](Harness&, MainWindow&, PictureButton* b) {
            QTest::mousePress(b, Qt::LeftButton);
            QTest::mouseRelease(b, Qt::LeftButton);
        });
        QTest::newRow("emergency, the device panel comes over it") << true << PressEnd([](Harness&, MainWindow& f, PictureButton*) {
            f.openDevicePanel();
        });
        QTest::newRow("line test, panel slid out") << false << PressEnd([](Harness&, MainWindow& f, PictureButton*) {
            f.closeDevicePanel();
        });
    }
    void everyOtherEndEndsAPress()
    {
        QFETCH(bool, emergency);
        QFETCH(PressEnd, end);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = h.holdButtonInReach(emergency);
        QApplication::setActiveWindow(&f);
        const QDateTime pressed = h.now();
        QVERIFY(press(button));
        h.advanceMs(700);
        QVERIFY(h.serial.lineOn());
        end(h, f, button);
        const qint64 endedNs = pressed.msecsTo(h.now()) * kMs;
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!button->isHeld());
        h.advanceMs(3000);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QVERIFY2(edges == (QList<EdgeAt> { { 0, true }, { endedNs, false } }), qPrintable(describe(edges)));
    }

    // Press refuses a control out of sight: the line test on the put-away panel, the emergency
    // bell under the editor.
    void pressDoesNothingOutOfSight()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        press(f.lineTestButton);
        f.openEditor();
        h.advanceMs(3000);
        press(f.emergencyButton);
        h.advanceMs(3000);
        QVERIFY(h.serial.events().isEmpty());
    }

    // Press on the save picture saves and puts the editor away; on the hide button, hides.
    void pressWorksTheOtherButtons()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QVERIFY(press(f.editButton));
        h.advanceMs(3000);
        QCOMPARE(f.editorPlace(), MainWindow::PanelPlace::InPlace);
        h.schedule().setCount(2, QStringLiteral("7"));
        QVERIFY(press(f.savePicture));
        QCOMPARE(h.store.get(QStringLiteral("Number"), QStringLiteral("number2")), QStringLiteral("7"));
        h.advanceMs(3000);
        QCOMPARE(f.editorPlace(), MainWindow::PanelPlace::Away);
        QVERIFY(press(f.hideButton));
        h.advanceMs(3000);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"
