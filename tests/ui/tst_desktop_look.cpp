// What people must be able to see: the shutdown switch's box against the editor's dark green, in
// both states, and the device panel's note whole on its one line. Rendered, then measured.
#include "harness.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <cmath>

using namespace orvana;
using namespace orvana::test;

namespace {

// Relative luminance and contrast ratio as the usual accessibility guidelines define them.
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

class DesktopLookTest : public QObject {
    Q_OBJECT
private slots:
    // At least half of the box's pixels stand out from what lies behind it by 3:1 or more, checked
    // or not (the style's own box was a dark green border on the same dark green).
    void shutdownSwitchBoxStandsOut_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }
    void shutdownSwitchBoxStandsOut()
    {
        QFETCH(bool, checked);
        Harness h;
        MainWindow& f = h.startShown();
        QCheckBox* box = f.shutdownSwitch;
        box->setChecked(checked);
        const QImage image = box->grab().toImage();

        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY(!indicator.isEmpty());
        // Behind the box: the switch's own background, read off a corner of its rendering.
        const QColor behind = image.pixelColor(image.width() - 1, image.height() - 1);
        QCOMPARE(behind, QColor(0x00, 0x40, 0x00));

        int standing = 0, all = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x, ++all)
                if (contrast(image.pixelColor(x, y), behind) >= 3.0)
                    ++standing;
        QVERIFY2(standing * 2 >= all, qPrintable(QStringLiteral("%1 of %2 pixels of the box stand out").arg(standing).arg(all)));
        if (checked) {
            // The tick shows: a good part of the box's inside is darker than its white.
            int dark = 0;
            const QRect inside = indicator.adjusted(3, 3, -3, -3);
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    if (contrast(image.pixelColor(x, y), Qt::white) >= 3.0)
                        ++dark;
            QVERIFY2(dark >= 5, qPrintable(QStringLiteral("%1 pixels of a tick").arg(dark)));
        }
    }

    // The note lies inside the device panel, whole and on one line, in the design's text, and no
    // control of the panel covers any of it.
    void devicePanelNoteIsShownWhole()
    {
        Harness h;
        MainWindow& f = h.startShown();
        CaptionLabel* note = f.supplyNoteLabel;
        QCOMPARE(note->caption(),
                 QStringLiteral("** ไฟ +5V,+12V สามารถต่อออกมาจาก คอมพิวเตอร์ได้ สีแดง +5V สีเหลือง +12V"));
        const QRect inPanel = note->geometry();
        const auto where = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(QRect(0, 0, f.devicePanel->width(), f.devicePanel->height()).contains(inPanel),
                 qPrintable(QStringLiteral("note at %1, panel %2 wide").arg(where(inPanel)).arg(f.devicePanel->width())));
        const QFontMetrics metrics(note->font());
        QVERIFY(metrics.horizontalAdvance(note->caption()) <= inPanel.width());
        QVERIFY(inPanel.height() < 2 * metrics.lineSpacing()); // one line
        QVERIFY(note->font().pointSizeF() >= 6);
        for (QWidget* other : f.devicePanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == note || other == f.wiringPicture || other->isHidden())
                continue; // the wiring picture is the panel's background
            QVERIFY2(!other->geometry().intersects(inPanel),
                     qPrintable(QStringLiteral("%1 at %2 covers the note at %3")
                                    .arg(other->objectName(), where(other->geometry()), where(inPanel))));
        }
    }
};

QTEST_MAIN(DesktopLookTest)
#include "tst_desktop_look.moc"
