// The window without a mouse: every button and picture-button reached with Tab and worked with
// Space or Enter, the hold buttons ringing while Space is held, Escape putting a panel away, and a
// Thai name for every control that a screen reader can say.
#include "bell_fixture.h"
#include "harness.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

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

// Gives the window the keyboard and the focus to `w`, as Tab would.
void focusOn(MainWindow& f, QWidget* w)
{
    QApplication::setActiveWindow(&f);
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void everyButtonIsReachedWithTab()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        // Every button works from the keyboard where it is in sight (tst_focus_reach.cpp: which
        // are in sight with the panels away and in).
        for (QWidget* w : std::initializer_list<QWidget*> { f.emergencyButton, f.editButton, f.deviceButton, f.hideButton,
                                                            f.exitButton, f.shutdownNowButton, f.cancelShutdownButton,
                                                            f.lineTestButton, f.savePicture, f.cancelPicture })
            QVERIFY2(f.ownFocusPolicy(w) & Qt::TabFocus, qPrintable(w->objectName()));
        // Tab walks from one to the next among those in sight.
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> reached;
        for (int i = 0; i < 200; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* w : std::initializer_list<QWidget*> { f.emergencyButton, f.editButton, f.deviceButton, f.hideButton,
                                                            f.exitButton })
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
    }

    // Space held rings; its release (taken as real when no press follows within
    // KeyHold::kReleaseConfirmMs: tst_key_repeats.cpp), or the focus leaving, stops the bell.
    void holdButtonsRingWhileSpaceIsHeld_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("focusLeaves");
        QTest::newRow("emergency, released") << true << false;
        QTest::newRow("emergency, focus leaves") << true << true;
        QTest::newRow("line test, released") << false << false;
        QTest::newRow("line test, focus leaves") << false << true;
    }
    void holdButtonsRingWhileSpaceIsHeld()
    {
        QFETCH(bool, emergency);
        QFETCH(bool, focusLeaves);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = h.holdButtonInReach(emergency);
        focusOn(f, button);
        QVERIFY(button->hasFocus());
        QTest::keyPress(button, Qt::Key_Space);
        QVERIFY(h.serial.lineOn());
        // The key's own repeats change nothing.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(button, &repeat);
        h.advanceMs(1500);
        QVERIFY(h.serial.lineOn());
        if (focusLeaves) {
            f.hideButton->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyRelease(button, Qt::Key_Space);
            h.advanceMs(KeyHold::kReleaseConfirmMs - 1);
            QVERIFY(h.serial.lineOn());
            h.advanceMs(1);
        }
        QVERIFY(!h.serial.lineOn());
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        QVERIFY(!button->isHeld());
        QTest::keyRelease(button, Qt::Key_Space); // late: nothing more
        h.advanceMs(1000);
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    // Enter works a button as a click does: the hide button folds the window away.
    void enterWorksAButton()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        focusOn(f, f.hideButton);
        QTest::keyClick(f.hideButton, Qt::Key_Return);
        h.advanceMs(3000);
        QVERIFY(!f.isVisible());

        Harness h2(utc(QTime(7, 10, 0)));
        MainWindow& f2 = h2.startShown();
        focusOn(f2, f2.editButton);
        QTest::keyClick(f2.editButton, Qt::Key_Space);
        h2.advanceMs(3000);
        QVERIFY(f2.editorFrame->isVisible());
        // Save with the keyboard: the picture's mouse down saves, its mouse up closes.
        h2.schedule().setCount(2, QStringLiteral("7"));
        focusOn(f2, f2.savePicture);
        QTest::keyClick(f2.savePicture, Qt::Key_Space);
        QCOMPARE(h2.store.get(QStringLiteral("Number"), QStringLiteral("number2")), QStringLiteral("7"));
        h2.advanceMs(3000);
        QVERIFY(!f2.editorFrame->isVisible());
    }

    void escapePutsAnOpenPanelAway()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        f.openDevicePanel();
        h.advanceMs(3000);
        QCOMPARE(f.DevicePanelTop, qint16(2));
        QTest::keyClick(&f, Qt::Key_Escape);
        h.advanceMs(3000);
        QCOMPARE(f.DevicePanelTop, qint16(-100));

        f.openEditor();
        h.advanceMs(3000);
        QVERIFY(f.editorFrame->isVisible());
        QTest::keyClick(&f, Qt::Key_Escape);
        h.advanceMs(3000);
        QVERIFY(!f.editorFrame->isVisible());
        // With nothing open, Escape changes nothing.
        QTest::keyClick(&f, Qt::Key_Escape);
        h.advanceMs(3000);
        QVERIFY(!f.editorFrame->isVisible());
        QCOMPARE(f.DevicePanelTop, qint16(-100));
    }

    // Every control has a Thai name; the clock and the countdown are read as what they show.
    void everyControlHasAThaiName()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        int named = 0;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<QLineEdit*>(w) || (qobject_cast<PictureBox*>(w) && f.ownFocusPolicy(w) != Qt::NoFocus);
            if (!control || w->parent() == nullptr || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            // On Linux a list is read by its entry, and what it is by its description.
            const QString name = a->text(qobject_cast<QComboBox*>(w) ? QAccessible::Description : QAccessible::Name);
            QVERIFY2(thai(name), qPrintable(w->objectName() + QStringLiteral(": \"") + name + QStringLiteral("\"")));
            ++named;
        }
        QVERIFY(named > 100); // 24 periods of four controls, and the buttons
        QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(f.clockLabel);
        QCOMPARE(clock->text(QAccessible::Name), f.clockLabel->caption());
        QVERIFY(!f.clockLabel->caption().isEmpty());
        QCOMPARE(clock->text(QAccessible::Description), QStringLiteral("นาฬิกา"));
        f.showCountdown(QStringLiteral("อีก 100 วินาทีจะปิดคอมพิวเตอร์"));
        QCOMPARE(QAccessible::queryAccessibleInterface(f.countdownLabel)->text(QAccessible::Name),
                 QStringLiteral("อีก 100 วินาทีจะปิดคอมพิวเตอร์"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
