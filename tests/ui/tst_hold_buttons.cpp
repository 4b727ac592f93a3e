// The window's hold buttons, the emergency bell and the line test, worked with real mouse
// events: which buttons of the mouse press them, every way a press of them can end, and what
// the indicator shows meanwhile. What the bell controller does with a press and a release is the
// core's (tests/core/tst_bell_line.cpp).
#include "bell_fixture.h"
#include "harness.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QtTest>

#include <functional>

// One way a press of a hold button can end.
using PressEnd = std::function<void(orvana::test::Harness&, orvana::MainWindow&, orvana::PictureButton*)>;
Q_DECLARE_METATYPE(PressEnd)

using namespace orvana;
using namespace orvana::test;

using Op = RecordingSerialLine::Op;

namespace {

const QDate kDay(2026, 3, 2);
constexpr qint64 kS = 1'000'000'000;

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

bool indicatorShown(MainWindow& f)
{
    for (PictureBox* face : f.ringPictures())
        if (face->isHidden())
            return false;
    return !f.ringTextLabel->isHidden() && f.ringTextLabel->caption() == Texts::ringing();
}

bool indicatorHidden(MainWindow& f)
{
    for (PictureBox* face : f.ringPictures())
        if (!face->isHidden())
            return false;
    return f.ringTextLabel->isHidden() || f.ringTextLabel->caption().trimmed().isEmpty();
}

} // namespace

class HoldButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void emergencyBellRingsWhileHeld_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void emergencyBellRingsWhileHeld()
    {
        QFETCH(Qt::MouseButton, button);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QVERIFY(indicatorHidden(f));
        const QDateTime pressed = h.now();
        QTest::mousePress(f.emergencyButton, button);
        QVERIFY(indicatorShown(f));
        h.advanceMs(3000);
        QVERIFY(h.serial.lineOn());
        QVERIFY(indicatorShown(f));
        QTest::mouseRelease(f.emergencyButton, button);
        QVERIFY(indicatorHidden(f));
        QVERIFY(!h.serial.isOpen());
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QCOMPARE(edges, (QList<EdgeAt> { { 0, true }, { 3 * kS, false } }));
    }

    void lineTestRingsWithoutTheIndicator_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    void lineTestRingsWithoutTheIndicator()
    {
        QFETCH(Qt::MouseButton, button);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        f.openDevicePanel();
        h.advanceMs(3000);
        QCOMPARE(f.DevicePanelTop, qint16(2));
        const QDateTime pressed = h.now();
        QTest::mousePress(f.lineTestButton, button);
        h.advanceMs(1500);
        QVERIFY(h.serial.lineOn());
        QVERIFY(indicatorHidden(f));
        QTest::mouseRelease(f.lineTestButton, button);
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        QCOMPARE(edgesAfter(h, pressed), (QList<EdgeAt> { { 0, true }, { 1500'000'000, false } }));
        QVERIFY(indicatorHidden(f));
        QCOMPARE(f.DevicePanelTop, qint16(2)); // the press did not close the panel
    }

    // However a press of a hold button ends, the line goes off, once; the release that may
    // still come later changes nothing.
    void everyEndOfAPressTurnsTheLineOff_data()
    {
        using End = PressEnd;
        QTest::addColumn<bool>("emergency"); // Command3, or the line test Command11
        QTest::addColumn<End>("end");
        const auto both = [](const char* name, const End& end) {
            QTest::newRow(qPrintable(QStringLiteral("emergency, %1").arg(QLatin1String(name)))) << true << end;
            QTest::newRow(qPrintable(QStringLiteral("line test, %1").arg(QLatin1String(name)))) << false << end;
        };
        both("release inside", [](Harness&, MainWindow&, PictureButton* b) { QTest::mouseRelease(b, Qt::LeftButton); });
        both("release outside", [](Harness&, MainWindow&, PictureButton* b) {
            QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-40, b->height() + 40));
        });
        both("window hidden", [](Harness&, MainWindow& f, PictureButton*) { f.hide(); });
        both("window closed", [](Harness&, MainWindow& f, PictureButton*) { f.close(); });
        both("folded away to the tray", [](Harness& h, MainWindow& f, PictureButton*) {
            f.hideToTray();
            h.advanceMs(20);
        });
        both("button hidden", [](Harness&, MainWindow&, PictureButton* b) { b->hide(); });
        both("button disabled", [](Harness&, MainWindow&, PictureButton* b) { b->setEnabled(false); });
        both("window disabled", [](Harness&, MainWindow& f, PictureButton*) { f.setEnabled(false); });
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
        both("a selector's list takes the mouse", [](Harness&, MainWindow& f, PictureButton*) {
            f.period(3).hourSelector->showPopup();
            f.period(3).hourSelector->hidePopup();
        });
        both("a menu takes the mouse", [](Harness&, MainWindow& f, PictureButton*) {
            QMenu menu(&f);
            menu.addAction(QStringLiteral("x"));
            menu.popup(QPoint(10, 10));
            menu.hide();
        });
        both("program ends", [](Harness&, MainWindow& f, PictureButton*) { f.endHeldPresses(); });
        QTest::newRow("line test, panel slid out") << false << End([](Harness& h, MainWindow& f, PictureButton*) {
            f.closeDevicePanel();
            h.advanceMs(20);
        });
        QTest::newRow("line test, panel hidden") << false << End([](Harness&, MainWindow& f, PictureButton*) { f.devicePanel->hide(); });
    }
    void everyEndOfAPressTurnsTheLineOff()
    {
        QFETCH(bool, emergency);
        QFETCH(PressEnd, end);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = h.holdButtonInReach(emergency);
        QTest::mousePress(button, Qt::LeftButton);
        h.advanceMs(1000);
        QVERIFY(h.serial.lineOn());
        QVERIFY(button->isHeld());

        end(h, f, button);
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!h.serial.isOpen());
        QVERIFY(!button->isHeld());
        QVERIFY(!button->isDown());
        QVERIFY(indicatorHidden(f));
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);

        // The release that may still come, and a second end of any kind, do nothing more.
        QTest::mouseRelease(button, Qt::LeftButton);
        f.endHeldPresses();
        h.advanceMs(1000);
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        QVERIFY(indicatorHidden(f));
    }

    // The window's own pop-up at a bell time does not end a hold: the bell rings on.
    void aHeldEmergencyBellStaysHeldThroughThePopUp()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QTest::mousePress(f.emergencyButton, Qt::RightButton);
        h.core.StartPopUp();
        h.advanceMs(2000);
        QCOMPARE(windowHeight(h.core), 6165);
        QVERIFY(f.emergencyButton->isHeld());
        QVERIFY(h.serial.lineOn());
        QVERIFY(indicatorShown(f));
        QTest::mouseRelease(f.emergencyButton, Qt::RightButton);
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    // A press with two mouse buttons is one press: the first release ends it.
    void twoButtonsDownAreOnePress()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QTest::mousePress(f.emergencyButton, Qt::LeftButton);
        QTest::mousePress(f.emergencyButton, Qt::RightButton);
        QTest::mouseRelease(f.emergencyButton, Qt::RightButton);
        QVERIFY(!h.serial.lineOn());
        QTest::mouseRelease(f.emergencyButton, Qt::LeftButton);
        QCOMPARE(calls(h.serial), kLineOn + kLineOn + kLineOff);
    }

    // A bell rings once for 1 s; as its fold-away begins the emergency bell is pressed, and the
    // release comes only after the window has gone. The line is off when the window hides.
    void aPressDuringTheFoldAwayEndsWithTheWindow()
    {
        Harness h(utc(QTime(7, 59, 50)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 2));
        h.advanceMs(80);
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking)); // folding away
        QVERIFY(!h.serial.lineOn());
        const QDateTime pressed = h.now();
        QTest::mousePress(f.emergencyButton, Qt::LeftButton);
        QVERIFY(h.serial.lineOn());
        while (!f.isHidden() && h.now() < pressed.addSecs(5))
            h.advanceMs(1);
        QVERIFY(f.isHidden());
        QVERIFY(!h.serial.lineOn());
        const qint64 hiddenNs = (pressed.msecsTo(h.now())) * 1'000'000;
        const QList<EdgeAt> edges = edgesAfter(h, pressed).mid(2); // after the bell's own ring
        QCOMPARE(edges.size(), 2);
        QCOMPARE(edges[0], (EdgeAt { 0, true }));
        QVERIFY(!edges[1].on);
        QVERIFY(edges[1].ns <= hiddenNs);
        h.advanceTo(QTime(8, 0, 5));
        QTest::mouseRelease(f.emergencyButton, Qt::LeftButton);
        QCOMPARE(edgesAfter(h, pressed).mid(2), edges);
    }

};

QTEST_MAIN(HoldButtonsTest)
#include "tst_hold_buttons.moc"
