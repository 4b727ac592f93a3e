// The window shows what the bell controller says, and hands what the user does to it. The
// core's tests read what the window would show from the controller's signals (the core
// harness's record of them); this test holds the window to that record, moment by moment,
// through a bell, a shutdown countdown and a fold-away.
#include "harness.h"

#include "texts/texts.h"
#include "ui/twips.h"

#include <QScreen>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// Where the window differs from what the controller last said, or nothing.
QString mismatch(Harness& h)
{
    MainWindow& f = h.form();
    const ShownByCore& s = h.shown;
    QStringList out;
    const auto check = [&out](bool same, const QString& what) {
        if (!same)
            out << what;
    };
    check(f.clockLabel->caption() == s.clock, QStringLiteral("clock '%1', said '%2'").arg(f.clockLabel->caption(), s.clock));
    check(f.clockLabel->toolTip() == Texts::clockTip(s.clock), QStringLiteral("clock tip '%1'").arg(f.clockLabel->toolTip()));
    check(f.ringSecondLabel->caption() == QString::number(s.ringSecond),
          QStringLiteral("ring second '%1', said %2").arg(f.ringSecondLabel->caption()).arg(s.ringSecond));
    check(f.ringsDoneLabel->caption() == QString::number(s.ringsDone),
          QStringLiteral("rings done '%1', said %2").arg(f.ringsDoneLabel->caption()).arg(s.ringsDone));
    // The indicator: the ringing text and its faces while a ring rings; "not rung" without the
    // faces for a ring that did not switch the line; the emergency bell's release hides the text.
    if (s.indicator.on)
        check(f.ringTextLabel->caption() == (s.indicator.rang() ? Texts::ringing() : Texts::notRung()),
              QStringLiteral("ring text '%1'").arg(f.ringTextLabel->caption()));
    const bool textShown = !(s.indicator.source == RingSource::EmergencyBell && !s.indicator.on);
    check(f.ringTextLabel->isHidden() != textShown, QStringLiteral("ring text shown %1").arg(!f.ringTextLabel->isHidden()));
    for (PictureBox* face : f.ringPictures())
        check(face->isHidden() != s.indicatorShown(), QStringLiteral("face %1 shown %2").arg(face->objectName()).arg(!face->isHidden()));
    check(f.shutdownTimeLabel->caption() == s.shutdownTime, QStringLiteral("shutdown time '%1'").arg(f.shutdownTimeLabel->caption()));
    check(f.countdownLabel->isHidden() != s.countdownVisible, QStringLiteral("countdown shown %1").arg(!f.countdownLabel->isHidden()));
    if (s.countdownVisible) {
        const QString said = s.shutdownFailure ? Texts::shutdownFailed(*s.shutdownFailure) : Texts::countdown(s.countdownSeconds);
        check(f.countdownLabel->caption() == said, QStringLiteral("countdown '%1'").arg(f.countdownLabel->caption()));
    }
    check(f.shutdownNowButton->isHidden() != s.shutdownButtonsVisible, QStringLiteral("shut-down-now shown %1").arg(!f.shutdownNowButton->isHidden()));
    check(f.cancelShutdownButton->isHidden() != s.shutdownButtonsVisible, QStringLiteral("cancel shown %1").arg(!f.cancelShutdownButton->isHidden()));
    check(f.isVisible() == s.windowVisible, QStringLiteral("window shown %1").arg(f.isVisible()));
    // Where the window stands, as the controller's presence places it (from the first step of a
    // pop-up or a fold-away: at its start nothing has moved yet).
    if (f.isVisible() && h.core.presence().step > 0) {
        const int height = windowHeight(h.core);
        check(f.height() == px(height), QStringLiteral("height %1 px, said %2 twips").arg(f.height()).arg(height));
        const int top = f.y() - f.screen()->geometry().top();
        check(top == px(windowTop(h.core)), QStringLiteral("top %1 px, said %2 twips").arg(top).arg(windowTop(h.core)));
    }
    return out.join(QStringLiteral("; "));
}

// Runs on in steps of `stepMs` until `until`, holding the window to the record at every step:
// the first difference, with its time, or nothing.
QString runAndCompare(Harness& h, const QTime& until, int stepMs = 100)
{
    while (h.now().time() < until) {
        h.advanceMs(stepMs);
        const QString differs = mismatch(h);
        if (!differs.isEmpty())
            return h.now().time().toString(QStringLiteral("HH:mm:ss.zzz: ")) + differs;
    }
    return {};
}

} // namespace

class WiringTest : public QObject {
    Q_OBJECT
private slots:
    // Period 10 rings at 17:00 (five rings of four seconds) as the shutdown countdown starts; the
    // user shuts down at once, then cancels; the window folds away.
    void theWindowShowsWhatTheBellSays()
    {
        Harness h(QDateTime(QDate(2026, 3, 2), QTime(16, 59, 50)));
        writeDefaultSchedule(h.store);
        h.store.set(QStringLiteral("Time"), QStringLiteral("h25"), QStringLiteral("17"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m25"), QStringLiteral("00"));
        h.store.set(QStringLiteral("Number"), QStringLiteral("number25"), QStringLiteral("1"));
        MainWindow& f = h.startShown();
        QVERIFY(h.shown.windowVisible);
        QCOMPARE(runAndCompare(h, QTime(17, 0, 12), 50), QString());
        QVERIFY(h.serial.lineOn());
        QVERIFY(h.shown.countdownVisible);

        // The buttons of the countdown reach the controller.
        QTest::mouseClick(f.shutdownNowButton, Qt::LeftButton);
        QCOMPARE(h.commands.calls.size(), 1);
        QVERIFY(f.shutdownNowButton->isHidden());
        QCOMPARE(mismatch(h), QString());
        QCOMPARE(runAndCompare(h, QTime(17, 0, 15)), QString());
        QVERIFY(!f.cancelShutdownButton->isHidden());
        QTest::mouseClick(f.cancelShutdownButton, Qt::LeftButton);
        QVERIFY(!h.core.countdown().running);
        QVERIFY(f.countdownLabel->isHidden());
        QCOMPARE(mismatch(h), QString());

        // The rest of the rings and the fold-away; then a hide and a pop-up by the user.
        QCOMPARE(runAndCompare(h, QTime(17, 0, 30)), QString());
        QVERIFY(!h.shown.windowVisible);
        QCOMPARE(h.serial.edges().size(), 10);
        h.tray.act(TrayIcon::Action::DoubleClicked);
        QVERIFY(f.isVisible()); // the window shows itself at once, at the height it has
        h.advanceMs(20);        // and the pop-up's first step says so too
        QCOMPARE(runAndCompare(h, QTime(17, 0, 33), 10), QString());
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.hideButton, Qt::LeftButton);
        QCOMPARE(runAndCompare(h, QTime(17, 0, 36), 10), QString());
        QVERIFY(!f.isVisible());
        QCOMPARE(h.commands.calls.size(), 1);
    }
};

QTEST_MAIN(WiringTest)
#include "tst_wiring.moc"
