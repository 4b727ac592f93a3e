// A hold by key on the two hold buttons, against the recording bell line, with the key's repeats
// as each kind of window system sends them: flagged as repeats by Qt; as a plain release and
// press with the same X timestamp (an X server whose repeats Qt did not tell apart), sometimes a
// little apart; as presses alone; and all of them held back by a stalled display and handed over
// in one burst. Whatever comes, a hold is one on edge at the press and one off edge
// KeyHold::kReleaseConfirmMs after the real release, and no repeat ever switches the line.
#include "bell_fixture.h"
#include "harness.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kConfirmNs = KeyHold::kReleaseConfirmMs * kMs;

QDateTime utc(const QTime& t)
{
    return QDateTime(QDate(2026, 3, 2), t, QTimeZone::utc());
}

// Key events as the window system hands them to the focused control.
struct Keyboard {
    Harness& h;
    int key;
    quint64 xTime = 100000; // the X server's clock, in milliseconds

    void send(QEvent::Type type, bool autoRepeat, quint64 timestamp)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                        autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }
    void press(quint64 t) { send(QEvent::KeyPress, false, t); }
    void release(quint64 t) { send(QEvent::KeyRelease, false, t); }
};

enum class Mode {
    Flagged,        // Qt saw the repeats: release and press flagged as repeats
    Pairs,          // a plain release and press, the same timestamp, delivered together
    PairsApart,     // the same, the press coming up to 16 ms after its release
    PressesOnly,    // the server sends only presses (detectable auto-repeat), not flagged
    Burst,          // pairs, held back by a stalled display and handed over at once
    BurstThenMore,  // a burst, then pairs delivered as they come
    NoTimestamps,   // pairs, from a window system that gives no timestamps
};

// One repeat of the held key at X time t, delivered as `mode` sends it.
void repeat(Keyboard& k, Mode mode, quint64 t, int index)
{
    switch (mode) {
    case Mode::Flagged:
        k.send(QEvent::KeyRelease, true, t);
        k.send(QEvent::KeyPress, true, t);
        break;
    case Mode::PressesOnly:
        k.press(t);
        break;
    case Mode::PairsApart:
        k.release(t);
        k.h.advanceMs(index % 17); // 0 .. 16 ms, as seen on a busy machine
        k.press(t);
        break;
    case Mode::NoTimestamps:
        k.release(0);
        k.press(0);
        break;
    default:
        k.release(t);
        k.press(t);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Mode)

class KeyRepeatsTest : public QObject {
    Q_OBJECT
private slots:
    // Held for 1.5 s: the server starts repeating after 660 ms, every 40 ms.
    void oneHoldIsTwoEdges_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<int>("key");
        QTest::addColumn<Mode>("mode");
        const std::pair<const char*, Mode> modes[] = {
            { "flagged", Mode::Flagged },
            { "pairs", Mode::Pairs },
            { "pairs apart", Mode::PairsApart },
            { "presses only", Mode::PressesOnly },
            { "burst", Mode::Burst },
            { "burst then more", Mode::BurstThenMore },
            { "no timestamps", Mode::NoTimestamps },
        };
        for (const auto& [name, mode] : modes) {
            QTest::addRow("emergency, Space, %s", name) << true << int(Qt::Key_Space) << mode;
            QTest::addRow("line test, Space, %s", name) << false << int(Qt::Key_Space) << mode;
        }
        QTest::addRow("emergency, Enter, pairs") << true << int(Qt::Key_Return) << Mode::Pairs;
        QTest::addRow("emergency, Enter, burst") << true << int(Qt::Key_Return) << Mode::Burst;
    }
    void oneHoldIsTwoEdges()
    {
        QFETCH(bool, emergency);
        QFETCH(int, key);
        QFETCH(Mode, mode);
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        PictureButton* button = h.holdButtonInReach(emergency);
        QApplication::setActiveWindow(&f);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());

        Keyboard k { h, key };
        const QDateTime pressed = h.now();
        k.press(k.xTime);
        QVERIFY(h.serial.lineOn());
        const int holdMs = 1500;
        const bool burst = mode == Mode::Burst || mode == Mode::BurstThenMore;
        if (burst) {
            // The display stalls from 100 ms to 1300 ms: the repeats of that time come at once.
            h.advanceMs(1300);
            for (quint64 t = 660; t < 1300; t += 40)
                repeat(k, Mode::Pairs, k.xTime + t, 0);
            if (mode == Mode::BurstThenMore) {
                for (quint64 t = 1300; t < quint64(holdMs); t += 40) {
                    h.advanceMs(qint64(t) - pressed.msecsTo(h.now()));
                    repeat(k, Mode::Pairs, k.xTime + t, 0);
                }
            }
        } else {
            int i = 0;
            for (quint64 t = 660; t < quint64(holdMs); t += 40) {
                h.advanceMs(qint64(t) - pressed.msecsTo(h.now()));
                repeat(k, mode, k.xTime + t, i++);
            }
        }
        h.advanceMs(holdMs - pressed.msecsTo(h.now()));
        QVERIFY(h.serial.lineOn());
        QVERIFY(button->isHeld());
        k.release(mode == Mode::NoTimestamps ? 0 : k.xTime + holdMs);
        h.advanceMs(1000);
        QVERIFY(!h.serial.lineOn());
        QVERIFY(!button->isHeld());
        QVERIFY(!button->isDown());
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QVERIFY2(edges == (QList<EdgeAt> { { 0, true }, { holdMs * kMs + kConfirmNs, false } }), qPrintable(describe(edges)));
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    // The real release comes in the burst itself, with repeats before it: the line goes off
    // once, kReleaseConfirmMs after the burst is handled.
    void aBurstThatHoldsTheReleaseEndsTheHold()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        Keyboard k { h, Qt::Key_Space };
        const QDateTime pressed = h.now();
        k.press(k.xTime);
        h.advanceMs(2000); // stalled
        for (quint64 t = 660; t < 1200; t += 40)
            repeat(k, Mode::Pairs, k.xTime + t, 0);
        k.release(k.xTime + 1210);
        h.advanceMs(500);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QVERIFY2(edges == (QList<EdgeAt> { { 0, true }, { 2000 * kMs + kConfirmNs, false } }), qPrintable(describe(edges)));
    }

    // A repeat's press held back longer than kReleaseConfirmMs after its release (the display
    // stalled between them): the hold ends at the release as then believed, and that press and
    // every later repeat, known by the timestamps, start nothing; nor does the real release.
    void aLateRepeatNeverStartsANewHold()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        Keyboard k { h, Qt::Key_Space };
        const QDateTime pressed = h.now();
        k.press(k.xTime);
        h.advanceMs(700);
        k.release(k.xTime + 700); // a repeat's release ...
        h.advanceMs(300);         // ... its press held back
        k.press(k.xTime + 700);
        for (quint64 t = 740; t < 1500; t += 40) {
            h.advanceMs(40);
            repeat(k, Mode::Pairs, k.xTime + t, 0);
        }
        h.advanceMs(20);
        k.release(k.xTime + 1520);
        h.advanceMs(500);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QVERIFY2(edges == (QList<EdgeAt> { { 0, true }, { 700 * kMs + kConfirmNs, false } }), qPrintable(describe(edges)));
        QVERIFY(!f.emergencyButton->isHeld());

        // A new press (a new timestamp) is a new hold.
        const QDateTime again = h.now();
        k.press(k.xTime + 3000);
        h.advanceMs(200);
        k.release(k.xTime + 3200);
        h.advanceMs(200);
        QVERIFY2(edgesAfter(h, again).mid(2) == (QList<EdgeAt> { { 0, true }, { 200 * kMs + kConfirmNs, false } }),
                 qPrintable(describe(edgesAfter(h, again))));
    }

    // The window's thread held up right after a key's release (a busy machine): the confirmation
    // comes late, perhaps before key events already waiting to be read, and looks again
    // kLookAgainMs later instead of ending the hold. A repeat's press read meanwhile keeps the
    // hold; a real release ends it at that look.
    void aLateConfirmationLooksAgain()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        Keyboard k { h, Qt::Key_Space };
        const QDateTime pressed = h.now();
        k.press(k.xTime);
        h.advanceMs(700);
        k.release(k.xTime + 700); // a repeat's release ...
        h.timers.suspendMs(250);  // ... the thread held up: the confirmation comes 210 ms late
        QVERIFY(f.emergencyButton->isHeld());
        k.press(k.xTime + 700); // ... and the repeat's press, read now
        h.advanceMs(300);
        QVERIFY(f.emergencyButton->isHeld());
        QCOMPARE(edgesAfter(h, pressed).size(), 1);

        k.release(k.xTime + 1250); // the real release, the thread held up again
        h.timers.suspendMs(100);
        h.advanceMs(500);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QVERIFY2(edges == (QList<EdgeAt> { { 0, true }, { (1250 + 100 + KeyHold::kLookAgainMs) * kMs, false } }),
                 qPrintable(describe(edges)));
        QVERIFY(!f.emergencyButton->isHeld());
    }

    // Twenty holds in a row, each with pairs of repeats: forty edges.
    void twentyHolds()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        Keyboard k { h, Qt::Key_Space };
        const QDateTime start = h.now();
        QList<EdgeAt> expected;
        for (int i = 0; i < 20; ++i) {
            const qint64 at = start.msecsTo(h.now());
            k.press(k.xTime + quint64(at));
            for (int t = 660; t < 1200; t += 40) {
                h.advanceMs(at + t - start.msecsTo(h.now()));
                repeat(k, i % 2 ? Mode::Pairs : Mode::Flagged, k.xTime + quint64(at + t), 0);
            }
            h.advanceMs(at + 1200 - start.msecsTo(h.now()));
            k.release(k.xTime + quint64(at + 1200));
            h.advanceMs(300);
            expected << EdgeAt { at * kMs, true } << EdgeAt { (at + 1200) * kMs + kConfirmNs, false };
        }
        const QList<EdgeAt> edges = edgesAfter(h, start);
        QVERIFY2(edges == expected, qPrintable(describe(edges)));
    }

    // The click of a button that is not held (the gear) comes once, at the real release.
    void aHeldGearOpensTheEditorOnce()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        QApplication::setActiveWindow(&f);
        f.editButton->setFocus(Qt::TabFocusReason);
        int clicks = 0;
        QObject::connect(f.editButton, &QPushButton::clicked, [&] { ++clicks; });
        Keyboard k { h, Qt::Key_Space };
        k.press(k.xTime);
        for (quint64 t = 660; t < 1200; t += 40) {
            h.advanceMs(40);
            repeat(k, Mode::Pairs, k.xTime + t, 0);
        }
        QCOMPARE(clicks, 0);
        k.release(k.xTime + 1250);
        h.advanceMs(KeyHold::kReleaseConfirmMs);
        QCOMPARE(clicks, 1);
    }

    // While a release waits to be believed, every other end of a press still ends it at once.
    void aReleaseAwaitingConfirmationEndsWithTheFocus()
    {
        Harness h(utc(QTime(7, 10, 0)));
        MainWindow& f = h.startShown();
        clearBoard(h);
        QApplication::setActiveWindow(&f);
        f.emergencyButton->setFocus(Qt::TabFocusReason);
        Keyboard k { h, Qt::Key_Space };
        const QDateTime pressed = h.now();
        k.press(k.xTime);
        h.advanceMs(500);
        k.release(k.xTime + 500);
        h.advanceMs(10);
        f.hideButton->setFocus(Qt::TabFocusReason);
        QVERIFY(!h.serial.lineOn());
        h.advanceMs(500);
        QCOMPARE(edgesAfter(h, pressed), (QList<EdgeAt> { { 0, true }, { 510 * kMs, false } }));
        QVERIFY(f.isVisible()); // the hide button was not clicked by that release
    }
};

QTEST_MAIN(KeyRepeatsTest)
#include "tst_key_repeats.moc"
