// The bell line on the serial port: the order of the port calls, the port's settings, the
// emergency bell and the line test worked with real mouse events, every way a press of them can
// end, and a port that fails.
#include "bell_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QtTest>

#include <functional>

// One way a press of a hold button can end.
using PressEnd = std::function<void(orvana::test::Harness&, orvana::Form1&, orvana::PictureButton*)>;
// Lets QTest carry a std::function in a data column. It must stand at global scope and before the
// first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(PressEnd)

using namespace orvana;
using namespace orvana::test;

using Op = RecordingSerialLine::Op;

namespace {

const QDate kDay(2026, 3, 2);
constexpr qint64 kS = 1'000'000'000;

// A time on the fixed test day, in UTC, so that no daylight-saving rule can shift the expected
// instants.
QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

struct Call {
    Op op;
    bool value;
    bool operator==(const Call& o) const { return op == o.op && value == o.value; }
};

// Drops the time stamp and the result, so a refused call counts the same as one that worked. Tests
// that care about the outcome look at ok or at the edges.
QList<Call> calls(const RecordingSerialLine& line)
{
    QList<Call> result;
    for (const RecordingSerialLine::Event& e : line.events())
        result.append({ e.op, e.value });
    return result;
}

// The port has to be open before RTS and DTR can be set, and both are dropped before it closes.
// Open is logged with the value true and Close with false, hence the levels in the first and last
// entries.
const QList<Call> kLineOn { { Op::Open, true }, { Op::SetRts, true }, { Op::SetDtr, true } };
const QList<Call> kLineOff { { Op::SetRts, false }, { Op::SetDtr, false }, { Op::Close, false } };

// Asks for the whole indicator: all the faces and the label with its text. isHidden() reads each
// widget's own flag, so the answer does not depend on the window being on screen.
bool indicatorShown(Form1& f)
{
    for (PictureBox* face : f.ringPictures())
        if (face->isHidden())
            return false;
    return !f.ringTextLabel->isHidden() && f.ringTextLabel->caption() == Texts::ringing();
}

// Not the plain opposite of indicatorShown(): a half-shown indicator, say one face left over,
// fails both. A label that is visible but blank counts as hidden.
bool indicatorHidden(Form1& f)
{
    for (PictureBox* face : f.ringPictures())
        if (!face->isHidden())
            return false;
    return f.ringTextLabel->isHidden() || f.ringTextLabel->caption().trimmed().isEmpty();
}

} // namespace

// Each test builds its own Harness, so port history and virtual time start afresh. Time moves only
// through the harness, which lets edges be compared to the nanosecond.
class BellLineTest : public QObject {
    Q_OBJECT
private slots:
    // Starting the program configures the port once and goes no further: the settings string
    // 9600,N,8,1 must arrive split into its four parts.
    void startUpSetsThePortUpClosed()
    {
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        QCOMPARE(h.core.bellLine().CommPort, 1);
        QCOMPARE(h.core.bellLine().Settings, QStringLiteral("9600,N,8,1"));
        QCOMPARE(h.serial.configureCalls, 1);
        QCOMPARE(h.serial.portName, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(h.serial.baud, 9600);
        QCOMPARE(h.serial.parity, 'N');
        QCOMPARE(h.serial.dataBits, 8);
        QCOMPARE(h.serial.stopBits, 1);
        // configure() leaves no event, so an empty history means that no open, line or close call
        // was made.
        QVERIFY(h.serial.events().isEmpty());
        QVERIFY(!h.serial.isOpen());
    }

    // Works the line directly, without any button, to pin down the call order that the press tests
    // build on.
    void lineOnAndOffCallThePortInOrder()
    {
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        h.core.bellLine().LineOn();
        QCOMPARE(calls(h.serial), kLineOn);
        QVERIFY(h.serial.lineOn());
        // On again while on: the open fails, the lines are asserted again, the line stays on.
        h.core.bellLine().LineOn();
        // Event 3 is the second Open, after the three calls of the first switching on. It is
        // refused because the port is already open, yet RTS and DTR are still set after it.
        QCOMPARE(calls(h.serial), kLineOn + kLineOn);
        QVERIFY(!h.serial.events()[3].ok);
        QVERIFY(h.serial.lineOn());
        h.core.bellLine().LineOff();
        QCOMPARE(calls(h.serial), kLineOn + kLineOn + kLineOff);
        QVERIFY(!h.serial.isOpen());
        QVERIFY(!h.serial.rts());
        QVERIFY(!h.serial.dtr());
        // Off while off changes nothing.
        h.core.bellLine().LineOff();
        // The repeated LineOff may log calls, but it makes no edge: the history keeps one on and
        // one off.
        QVERIFY(!h.serial.isOpen());
        QCOMPARE(h.serial.edges().size(), 2);
    }

    void emergencyBellRingsWhileHeld_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    // Runs once for each mouse button in the data rows, since any of the three must ring the bell.
    void emergencyBellRingsWhileHeld()
    {
        QFETCH(Qt::MouseButton, button);
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        clearBoard(h);
        QVERIFY(indicatorHidden(f));
        const QDateTime pressed = h.now();
        QTest::mousePress(f.emergencyButton, button);
        // Checked before time moves: the indicator has to appear with the press itself, not at a
        // later tick.
        QVERIFY(indicatorShown(f));
        h.advanceMs(3000);
        QVERIFY(h.serial.lineOn());
        QVERIFY(indicatorShown(f));
        QTest::mouseRelease(f.emergencyButton, button);
        QVERIFY(indicatorHidden(f));
        QVERIFY(!h.serial.isOpen());
        // One set of on calls and one of off calls: holding for 3 s must not switch the line on
        // again.
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        // Virtual time stands still during the press and the release, so the edges fall at exactly
        // 0 and 3 s.
        QCOMPARE(edges, (QList<EdgeAt> { { 0, true }, { 3 * kS, false } }));
    }

    void lineTestRingsWithoutTheIndicator_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    // Same hold as the emergency bell, but a line test must not tell the user that a bell is
    // ringing.
    void lineTestRingsWithoutTheIndicator()
    {
        QFETCH(Qt::MouseButton, button);
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        clearBoard(h);
        f.openDevicePanel();
        // Gives the panel time to slide in. The check on its top position makes sure it has
        // arrived before the button is pressed.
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
        // Adds the same ending as two rows, one per hold button, so a new ending given here covers
        // both.
        const auto both = [](const char* name, const End& end) {
            QTest::newRow(qPrintable(QStringLiteral("emergency, %1").arg(QLatin1String(name)))) << true << end;
            QTest::newRow(qPrintable(QStringLiteral("line test, %1").arg(QLatin1String(name)))) << false << end;
        };
        both("release inside", [](Harness&, Form1&, PictureButton* b) { QTest::mouseRelease(b, Qt::LeftButton); });
        // The point lies left of and below the button, so the release comes with the pointer off
        // it.
        both("release outside", [](Harness&, Form1&, PictureButton* b) {
            QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-40, b->height() + 40));
        });
        both("window hidden", [](Harness&, Form1& f, PictureButton*) { f.hide(); });
        both("window closed", [](Harness&, Form1& f, PictureButton*) { f.close(); });
        // The fold away runs on timers, so it needs a little virtual time before it can end the
        // press.
        both("folded away to the tray", [](Harness& h, Form1& f, PictureButton*) {
            f.hideToTray();
            h.advanceMs(20);
        });
        both("button hidden", [](Harness&, Form1&, PictureButton* b) { b->hide(); });
        both("button disabled", [](Harness&, Form1&, PictureButton* b) { b->setEnabled(false); });
        both("window disabled", [](Harness&, Form1& f, PictureButton*) { f.setEnabled(false); });
        // The event is sent straight to the form, so the row does not depend on how the desktop
        // hands out focus.
        both("window deactivated", [](Harness&, Form1& f, PictureButton*) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&f, &deactivate);
        });
        // The dialog lives on the heap and deletes itself on closing. Events are processed while
        // it is open so that the blocking reaches the window before it closes again.
        both("a dialog blocks the window", [](Harness&, Form1& f, PictureButton*) {
            auto* dialog = new QDialog(&f);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setModal(true);
            dialog->show();
            QCoreApplication::processEvents();
            dialog->close();
        });
        // The list is opened and closed again before the checks, so the press must have ended when
        // the list took the mouse and must not come back afterwards.
        both("a selector's list takes the mouse", [](Harness&, Form1& f, PictureButton*) {
            f.period(3).hourSelector->showPopup();
            f.period(3).hourSelector->hidePopup();
        });
        both("a menu takes the mouse", [](Harness&, Form1& f, PictureButton*) {
            QMenu menu(&f);
            menu.addAction(QStringLiteral("x"));
            menu.popup(QPoint(10, 10));
            menu.hide();
        });
        both("program ends", [](Harness&, Form1& f, PictureButton*) { f.endHeldPresses(); });
        // The last two rows are for the line test alone, as they take away the device panel that
        // holds its button.
        QTest::newRow("line test, panel slid out") << false << End([](Harness& h, Form1& f, PictureButton*) {
            f.closeDevicePanel();
            h.advanceMs(20);
        });
        QTest::newRow("line test, panel hidden") << false << End([](Harness&, Form1& f, PictureButton*) { f.devicePanel->hide(); });
    }
    void everyEndOfAPressTurnsTheLineOff()
    {
        QFETCH(bool, emergency);
        QFETCH(PressEnd, end);
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        clearBoard(h);
        // The line test button can be pressed only once its panel has slid in; the emergency
        // button needs no such step.
        if (!emergency) {
            f.openDevicePanel();
            h.advanceMs(3000);
        }
        PictureButton* button = emergency ? f.emergencyButton : f.lineTestButton;
        QTest::mousePress(button, Qt::LeftButton);
        h.advanceMs(1000);
        // Confirms that the hold was really under way. Without this, an ending could pass on a
        // line that never went on.
        QVERIFY(h.serial.lineOn());
        QVERIFY(button->isHeld());

        // No time is advanced after the ending, so the line must already be off when it returns.
        // Held and down are checked apart: the button must neither keep the press nor still look
        // pressed.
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
        // Pressed with the right button, so the hold is shown to survive with a button other than
        // the usual one.
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
        clearBoard(h);
        QTest::mousePress(f.emergencyButton, Qt::RightButton);
        h.core.StartPopUp();
        h.advanceMs(2000);
        // The height shows that the pop-up has run its course, so the hold was tested against the
        // whole movement.
        QCOMPARE(h.core.WindowHeight, qint16(6165));
        QVERIFY(f.emergencyButton->isHeld());
        QVERIFY(h.serial.lineOn());
        QVERIFY(indicatorShown(f));
        QTest::mouseRelease(f.emergencyButton, Qt::RightButton);
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    // A press with two mouse buttons is one press: the first release ends it.
    void twoButtonsDownAreOnePress()
    {
        // The second press switches the line on again, which gives two sets of on calls. The first
        // release gives the only set of off calls, and the second release adds none.
        Harness h(utc(QTime(7, 10, 0)));
        Form1& f = h.startShown();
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
        Form1& f = h.startShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(8, 0, 2));
        h.advanceMs(80);
        QVERIFY(h.core.Timer9->isEnabled()); // folding away
        QVERIFY(!h.serial.lineOn());
        const QDateTime pressed = h.now();
        QTest::mousePress(f.emergencyButton, Qt::LeftButton);
        QVERIFY(h.serial.lineOn());
        // Steps of 1 ms pin the moment of hiding to the millisecond. The limit of 5 s keeps the
        // loop from running for ever if the window stays.
        while (!f.isHidden() && h.now() < pressed.addSecs(5))
            h.advanceMs(1);
        QVERIFY(f.isHidden());
        QVERIFY(!h.serial.lineOn());
        const qint64 hiddenNs = (pressed.msecsTo(h.now())) * 1'000'000;
        const QList<EdgeAt> edges = edgesAfter(h, pressed).mid(2); // after the bell's own ring
        QCOMPARE(edges.size(), 2);
        QCOMPARE(edges[0], (EdgeAt { 0, true }));
        QVERIFY(!edges[1].on);
        // The off edge may come before the window is gone, but not after it.
        QVERIFY(edges[1].ns <= hiddenNs);
        h.advanceTo(QTime(8, 0, 5));
        QTest::mouseRelease(f.emergencyButton, Qt::LeftButton);
        // The late release must leave the history exactly as it was when the window hid.
        QCOMPARE(edgesAfter(h, pressed).mid(2), edges);
    }

    void aFailingPortIsIgnoredAndTheScheduleGoesOn_data()
    {
        QTest::addColumn<bool>("failOpen");
        QTest::addColumn<bool>("failControlLines");
        QTest::newRow("port missing") << true << false;
        QTest::newRow("control lines fail") << false << true;
        QTest::newRow("everything fails") << true << true;
    }
    // A dead port must not stop the schedule, the indicator or the emergency button. With the port
    // missing the line calls fail as well, because the double refuses them while closed; in the
    // second row the port opens but its lines never rise.
    void aFailingPortIsIgnoredAndTheScheduleGoesOn()
    {
        QFETCH(bool, failOpen);
        QFETCH(bool, failControlLines);
        Harness h(utc(QTime(7, 59, 50)));
        h.serial.failOpen = failOpen;
        h.serial.failControlLines = failControlLines;
        Form1& f = h.startShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("3"));
        setPeriod(h, 3, QStringLiteral("8:01:00"), QStringLiteral("1"), QStringLiteral("2"));

        // One second into the first ring of period 2, so the emergency press falls inside a
        // scheduled ring.
        h.advanceTo(QTime(8, 0, 2));
        QVERIFY(indicatorShown(f)); // the user sees the indicator without hearing the bell
        QTest::mousePress(f.emergencyButton, Qt::LeftButton);
        h.advanceMs(500);
        QTest::mouseRelease(f.emergencyButton, Qt::LeftButton);
        h.advanceTo(QTime(8, 2, 0));

        QVERIFY(h.serial.edges().isEmpty());
        QVERIFY(!h.serial.isOpen());
        // Every step of every switch was still tried, each line operation at its instant.
        QList<qint64> opens;
        const qint64 eight = utc(QTime(8, 0)).toMSecsSinceEpoch() * 1'000'000;
        // Collects the opens as milliseconds after 8:00, so 1000 stands for 8:00:01.
        for (const RecordingSerialLine::Event& e : h.serial.events())
            if (e.op == Op::Open)
                opens.append((e.atNs - eight) / 1'000'000);
        // The first ring of period 2, the emergency press at 8:00:02, the second ring, and the
        // single ring of period 3 a minute later.
        QCOMPARE(opens, (QList<qint64> { 1000, 2000, 5000, 61000 }));
        // Four switchings, each with three on calls and three off calls, make 24 events.
        QCOMPARE(h.serial.events().size(), 4 * 6);
        // The press comes before the first ring has ended, so two sets of on calls stand together
        // at the start.
        QCOMPARE(calls(h.serial).mid(0, 6), kLineOn + kLineOn);
        // Both cycles ended on time and folded away; the clock runs.
        QVERIFY(!h.core.Timer2->isEnabled());
        QVERIFY(f.isHidden());
        // The clock's tick comes just after the full second, so at exactly 8:02:00 the label still
        // shows the second before.
        QCOMPARE(f.clockLabel->caption(), QStringLiteral("8:01:59"));
        QCOMPARE(h.core.RingsDone, qint16(0));
    }
};

// Creates the application object that widgets need, then runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(BellLineTest)
#include "tst_bell_line.moc"
