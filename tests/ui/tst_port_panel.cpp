// The bell port as the user meets it: the chooser on the device panel, the fault shown on the
// panel, on the window, in the tray icon's tip and announced once, and where these controls
// stand among the others and on the wiring picture.
#include "bell_fixture.h"
#include "harness.h"
#include "scripted_port_inspector.h"

#include "texts/texts.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QString kPort1 = QStringLiteral("/dev/ttyS0");
const QString kAdapter = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");

QString where(const QWidget* w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The program with an inspector of ports and a record of what was announced.
struct PortHarness {
    PortHarness()
    {
        inspector.ports = { { kAdapter, PortInspector::Port::Kind::UsbAdapter, QStringLiteral("FT232R USB UART") } };
        h.core.setPortInspector(&inspector);
        h.startShown();
        clearBoard(h);
        setPeriod(h, 1, QStringLiteral("7:59:10"), QStringLiteral("2"), QStringLiteral("1"));
        setPeriod(h, 2, QStringLiteral("7:59:30"), QStringLiteral("2"), QStringLiteral("1"));
    }
    MainWindow& form() { return h.form(); }

    Harness h;
    ScriptedPortInspector inspector;
    QList<QPair<QString, QString>>& announced = h.announced; // (title, text)
};

} // namespace

class PortPanelTest : public QObject {
    Q_OBJECT
private slots:
    // A port that refuses the control lines: the ring is shown as not rung, the fault stands on
    // the panel, on the window and in the tray's tip, and is announced once however many rings
    // fail; when the line works again it all clears and that is announced once.
    void aFaultIsShownWhereTheUserLooksAndClears()
    {
        PortHarness p;
        MainWindow& f = p.form();
        QVERIFY(p.announced.isEmpty());
        QVERIFY(f.lineFaultLine->isHidden());
        QCOMPARE(f.portStatus->text(), Texts::lineReady());

        p.h.serial.failControlLines = true;
        p.h.advanceTo(QTime(7, 59, 11, 500)); // into the first ring
        const QString text = Texts::lineFault(LineFault::of(PortFailure::ControlLinesRefused, kPort1));
        QCOMPARE(f.ringTextLabel->caption(), Texts::notRung());
        QVERIFY(f.ringTextLabel->isVisibleTo(&f));
        for (PictureBox* face : f.ringPictures())
            QVERIFY(!face->isVisibleTo(&f));
        QVERIFY(f.lineFaultLine->isVisibleTo(&f));
        QCOMPARE(f.lineFaultLine->text(), text);
        QCOMPARE(f.portStatus->text(), Texts::lineFaultShort(LineFault::of(PortFailure::ControlLinesRefused, kPort1)));
        QCOMPARE(f.portStatus->toolTip(), text);
        const QString nextBell = f.nextBellLine->caption();
        QVERIFY(!nextBell.isEmpty());
        QCOMPARE(p.h.tray.tip, Texts::trayTip() + QLatin1Char('\n') + nextBell + QLatin1Char('\n') + text);

        p.h.advanceTo(QTime(7, 59, 20)); // the second ring failed too
        QCOMPARE(p.announced.size(), 1);
        QCOMPARE(p.announced.first().second, text);
        QVERIFY(p.h.serial.edges().isEmpty());
        QVERIFY(!p.h.serial.isOpen());

        p.h.serial.failControlLines = false;
        p.h.advanceTo(QTime(7, 59, 31, 500));
        QCOMPARE(f.ringTextLabel->caption(), Texts::ringing());
        QVERIFY(f.lineFaultLine->isHidden());
        QCOMPARE(f.portStatus->text(), Texts::lineReady());
        QCOMPARE(p.h.tray.tip, Texts::trayTip() + QLatin1Char('\n') + f.nextBellLine->caption());
        QCOMPARE(p.announced.size(), 2);
        QCOMPARE(p.announced.last().second, Texts::lineFaultCleared(kPort1));
    }

    // The chooser offers serial port 1 first, then the machine's ports with a description; a
    // choice is stored at once and checked, and the next ring uses it.
    void theChooserStoresTheChoiceAndTheBellUsesIt()
    {
        PortHarness p;
        QComboBox* chooser = p.form().portChooser;
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemData(0).toString(), kPort1);
        QCOMPARE(chooser->itemData(1).toString(), kAdapter);
        QVERIFY(chooser->itemText(1).contains(QStringLiteral("FT232R USB UART")));
        QCOMPARE(chooser->currentIndex(), 0);

        p.inspector.checks.insert(kAdapter, PortInspector::Check { PortFailure::Missing, {}, {}, false });
        emit chooser->activated(1);
        QCOMPARE(p.h.store.get(QStringLiteral("Orvana"), QStringLiteral("Port")), kAdapter);
        QCOMPARE(p.inspector.checked.last(), kAdapter);
        QCOMPARE(chooser->currentIndex(), 1);
        QVERIFY(p.form().lineFaultLine->isVisibleTo(&p.form()));
        QVERIFY(p.form().lineFaultLine->text().contains(QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0")));
        QVERIFY(p.h.serial.events().isEmpty()); // nothing opened to choose or check

        p.inspector.checks.clear();
        p.h.advanceTo(QTime(7, 59, 12, 500)); // the first ring rung, the second not yet
        QCOMPARE(p.h.serial.portName, kAdapter);
        QCOMPARE(p.h.serial.edges().size(), 2);
        QVERIFY(p.form().lineFaultLine->isHidden());

        // Opening the device panel lists the ports afresh.
        const int lists = p.inspector.listCalls;
        p.form().openDevicePanel();
        QCOMPARE(p.inspector.listCalls, lists + 1);
    }

    // The new controls cover no control and none of the wiring picture's drawing: where they
    // stand, the picture shows only its ground. With the longest fault texts shown.
    void theNewControlsCoverNoControlAndNothingOfThePicture()
    {
        PortHarness p;
        MainWindow& f = p.form();
        LineFault worst = LineFault::of(PortFailure::NotAllowed, kAdapter);
        worst.group = QStringLiteral("dialout");
        worst.user = QStringLiteral("administrator");
        f.showLineFault(worst);

        // On the panel: apart from each other, from the line test and from the supply note.
        const QList<QWidget*> added = { f.portHeading, f.portChooser, f.portStatus };
        for (QWidget* w : added) {
            QVERIFY2(f.devicePanel->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (QWidget* other : { static_cast<QWidget*>(f.lineTestButton), static_cast<QWidget*>(f.supplyNoteLabel) })
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                         qPrintable(QStringLiteral("%1 (%2) covers %3 (%4)")
                                        .arg(w->objectName(), where(w), other->objectName(), where(other))));
            for (QWidget* other : added)
                QVERIFY(w == other || !w->geometry().intersects(other->geometry()));
        }
        // Every status text fits its place on one line.
        QStringList statuses { Texts::lineReady(), Texts::portChoiceNotSaved() };
        for (PortFailure kind : { PortFailure::Missing, PortFailure::Busy, PortFailure::NotAllowed,
                                  PortFailure::ControlLinesRefused })
            statuses << Texts::lineFaultShort(kind == PortFailure::NotAllowed ? worst : LineFault::of(kind, kAdapter));
        for (const QString& status : statuses) {
            const QSize needed = f.portStatus->fontMetrics().size(0, status);
            QVERIFY2(needed.width() <= f.portStatus->contentsRect().width()
                         && needed.height() <= f.portStatus->contentsRect().height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3").arg(status).arg(needed.width()).arg(needed.height())));
        }

        // The picture as the panel shows it: only its ground under the new controls.
        QImage picture(f.wiringPicture->size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            QSvgRenderer(QStringLiteral(":/wiring.svg")).render(&painter, QRectF(picture.rect()));
        }
        const QColor ground = picture.pixelColor(f.portHeading->geometry().topLeft());
        for (QWidget* w : added) {
            int drawn = 0;
            QPoint first;
            const QRect r = w->geometry().intersected(picture.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) > 24
                        && drawn++ == 0)
                        first = QPoint(x, y);
                }
            QVERIFY2(drawn == 0, qPrintable(QStringLiteral("%1 covers %2 drawn pixels, the first at %3,%4")
                                        .arg(w->objectName()).arg(drawn).arg(first.x()).arg(first.y())));
        }

        f.showLineFault(worst);
        // On the window: the fault line apart from every other control on it (shown now or
        // later: the countdown and its buttons too), the panels aside; its text fits.
        for (QWidget* other : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == f.lineFaultLine || other == f.editorFrame || other == f.devicePanel || other == f.boardFrame
                || other->objectName().isEmpty() || other == f.shutdownTimeLabel || other == f.noticeLabel)
                continue;
            QVERIFY2(!f.lineFaultLine->geometry().intersects(other->geometry()),
                     qPrintable(QStringLiteral("the fault line covers ") + other->objectName()));
        }
        // The notice of a late bell shares the fault line's strip: shown together, they share it.
        f.showNotice(QStringLiteral("ออดเวลา 8:00:00 ดังช้าไป 5 วินาที"));
        QVERIFY(!f.noticeLabel->isHidden());
        QVERIFY(!f.lineFaultLine->geometry().intersects(f.noticeLabel->geometry()));
        QVERIFY(f.lineFaultLine->geometry().height() >= f.lineFaultLine->fontMetrics().height());
        QVERIFY(f.noticeLabel->geometry().height() >= f.noticeLabel->fontMetrics().height());
        f.showNotice(QString());
        QVERIFY(f.noticeLabel->isHidden());
        QVERIFY(!f.lineFaultLine->geometry().intersects(f.boardFrame->geometry()));
        QVERIFY(f.lineFaultLine->geometry().bottom() < 411);
        // Every fault's text fits, with a long port name.
        LineFault notYet = worst;
        notYet.memberNotYet = true;
        for (const LineFault& fault : { LineFault::of(PortFailure::Missing, kAdapter), LineFault::of(PortFailure::Busy, kAdapter),
                                        worst, notYet, LineFault::of(PortFailure::ControlLinesRefused, kAdapter) }) {
            f.showLineFault(fault);
            const QRect needed = f.lineFaultLine->fontMetrics().boundingRect(
                f.lineFaultLine->contentsRect(), Qt::TextWordWrap, f.lineFaultLine->text());
            QVERIFY2(needed.height() <= f.lineFaultLine->contentsRect().height(),
                     qPrintable(QStringLiteral("%1 needs %2 px").arg(f.lineFaultLine->text()).arg(needed.height())));
        }
    }
};

QTEST_MAIN(PortPanelTest)
#include "tst_port_panel.moc"
