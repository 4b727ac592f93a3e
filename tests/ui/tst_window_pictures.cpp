// The window's pictures are drawn from SVG resources; a missing or broken file would leave a
// blank control without any error, so each is checked here. Also: labels with an opaque
// background paint their colour over what lies behind them.
#include "ui/widgets.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

using namespace orvana;

class WindowPictures : public QObject {
    Q_OBJECT
private slots:
    void pictureRendersAtItsSize_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << ":/background.svg" << QSize(673, 410);
        QTest::newRow("emergency") << ":/button_emergency.svg" << QSize(49, 41);
        QTest::newRow("gear") << ":/button_gear.svg" << QSize(49, 41);
        QTest::newRow("circuit") << ":/button_circuit.svg" << QSize(49, 41);
        QTest::newRow("hide") << ":/button_hide.svg" << QSize(49, 41);
        QTest::newRow("exit") << ":/button_exit.svg" << QSize(49, 41);
        QTest::newRow("today") << ":/button_today.svg" << QSize(49, 41);
        QTest::newRow("save") << ":/save.svg" << QSize(49, 40);
        QTest::newRow("cancel") << ":/cancel.svg" << QSize(36, 38);
        QTest::newRow("wiring") << ":/wiring.svg" << QSize(435, 377);
        QTest::newRow("icon") << ":/icon.svg" << QSize(32, 32);
        QTest::newRow("hand") << ":/hand.svg" << QSize(32, 32);
        for (int i = 1; i <= 5; ++i)
            QTest::newRow(qPrintable(QStringLiteral("face%1").arg(i))) << QStringLiteral(":/face%1.svg").arg(i) << QSize(32, 32);
    }

    void pictureRendersAtItsSize()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        QSvgRenderer renderer(resource);
        QVERIFY2(renderer.isValid(), qPrintable(resource));
        QCOMPARE(renderer.defaultSize(), size);

        // Something is drawn, and not as one flat colour.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QSet<QRgb> colours;
        for (int y = 0; y < size.height(); y += 2)
            for (int x = 0; x < size.width(); x += 2)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));
    }

    // A picture box draws its picture when it is first painted, at its size, and draws it again
    // after being hidden (a large picture is let go while hidden) or resized.
    void pictureBoxDrawsItsPicture()
    {
        QWidget window;
        window.resize(480, 400);
        auto* box = new PictureBox(&window, "Image8");
        box->setGeometry(0, 0, 435, 377);
        box->setPicture(QStringLiteral(":/wiring.svg"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage shown = box->grab().toImage();
        QCOMPARE(shown.size(), QSize(435, 377) * box->devicePixelRatioF());
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                colours.insert(shown.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));

        box->hide();
        box->show();
        QCOMPARE(box->grab().toImage(), shown);

        box->resize(200, 170); // drawn again at the new size, not the old picture cut off
        const QImage smaller = box->grab().toImage();
        QCOMPARE(smaller.size(), QSize(200, 170) * box->devicePixelRatioF());
        QVERIFY(smaller != shown.copy(0, 0, smaller.width(), smaller.height()));

        box->setPicture(QStringLiteral(":/cancel.svg"));
        QVERIFY(box->grab().toImage() != smaller);
        box->setPicture(QString()); // no picture: nothing drawn, no crash
        box->grab();
    }

    void opaqueLabelCoversWhatLiesBehind()
    {
        QWidget window;
        window.resize(200, 60);
        window.setAutoFillBackground(true);
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);

        auto* behind = new QWidget(&window); // e.g. the board under the device panel's note
        behind->setGeometry(0, 0, 200, 60);
        behind->setAutoFillBackground(true);
        QPalette green = behind->palette();
        green.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));
        behind->setPalette(green);

        auto* label = new CaptionLabel(&window, "Label28");
        label->place(150, 150, 1500, 450, false);
        label->setBackground(QColor(0xFF, 0xFF, 0x80));
        label->raise();

        const QImage shot = window.grab().toImage();
        QCOMPARE(QColor(shot.pixel(label->geometry().topLeft() + QPoint(2, 2))), QColor(0xFF, 0xFF, 0x80));
        QCOMPARE(QColor(shot.pixel(label->geometry().bottomRight() - QPoint(2, 2))), QColor(0xFF, 0xFF, 0x80));
        QCOMPARE(QColor(shot.pixel(5, 50)), QColor(0x00, 0x80, 0x00));
    }
};

QTEST_MAIN(WindowPictures)
#include "tst_window_pictures.moc"
