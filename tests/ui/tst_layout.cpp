// The windows as they stand when created: places, texts, tool tips, colours, what is hidden,
// the selectors' entries, the timers, and where the panels go in the window's scale units.
#include "harness.h"

#include "ui/days_control.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// Where the design puts a control, in pixels.
QRect design(int left, int top, int width, int height)
{
    // Source values are in twips, 15 to the pixel, and each of the four is rounded by itself: 615
    // gives 41, 740 gives 49 (49.33). A -1 rounds to 0, so a row with width -1 gets a zero-width
    // rectangle, which controls() takes as "do not check the size".
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

// Tries the kinds of widget that carry a text, one after the other; anything else gives an empty
// string. So the empty text in the Combo rows of controls_data() says nothing about which entry is
// selected.
QString textOf(QWidget* w)
{
    if (auto* label = qobject_cast<CaptionLabel*>(w))
        return label->caption();
    if (auto* frame = qobject_cast<CaptionFrame*>(w))
        return frame->caption();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return QString();
}

bool drawsThai(const QFont& font)
{
    // QFontInfo gives the family the system really matched, which may differ from the one asked
    // for, so a substituted font without Thai is caught here.
    return QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Thai);
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a test may
// move panels or start timers without affecting the next. The tests look at m_form, a window that
// has not been through start-up; trayWindow() drops it and uses the harness's own window instead.
class LayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Harness> m_h;
    // Built from the platform inside m_h, so it is declared after it: members are destroyed in
    // reverse order, and the window goes before the harness.
    std::unique_ptr<MainWindow> m_form;

private slots:
    void init()
    {
        // The main window as created, before start-up fills it.
        m_h = std::make_unique<Harness>();
        // Needs the harness made just before, as the window takes its platform. Nothing calls
        // show(), so tests in this class must not expect isVisible() to be true for its controls.
        m_form = std::make_unique<MainWindow>(m_h->platform);
    }
    void cleanup()
    {
        // The window goes first, while the platform it was given still exists. After trayWindow()
        // the pointer is already null and this does nothing.
        m_form.reset();
        m_h.reset();
    }

    void window()
    {
        MainWindow& f = *m_form;
        QVERIFY(f.windowFlags().testFlag(Qt::FramelessWindowHint));
        // windowType() leaves only the type bits, so the frameless hint tested above does not
        // disturb this equality.
        QCOMPARE(f.windowType(), Qt::Tool); // no task-bar button
        QCOMPARE(f.windowTitle(), QStringLiteral("โปรแกรมOrvana"));
        QCOMPARE(f.x(), 188);
        QCOMPARE(f.width(), 673);
        QVERIFY(!f.windowIcon().isNull());
    }

    // A sample of controls: parent, design rectangle (width -1: sized to its text, only the top
    // and, for left-anchored labels, the left edge are fixed), text, tool tip, shown or hidden.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("leftFixed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("hidden");

        // The name serves twice, as the row's tag in the test output and as the object name that
        // controls() looks up, so it must match the widget's objectName exactly. Names are plain
        // Latin-1; the Thai texts reach QString from UTF-8 literals.
        auto row = [](const char* name, const char* parent, QRect r, bool leftFixed, const QString& text,
                      const QString& tip, bool hidden) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r << leftFixed << text
                                << tip << hidden;
        };
        const QString none;
        // Frame1 and Frame2 share the corner (8, 24) in pixels: the board is 305 by 345 and the
        // editor 542 by 385, so the editor covers the board when it is shown. Positions are
        // relative to the parent named in the row.
        row("Frame1", "Form1", design(120, 360, 4575, 5175), true, " เวลาออด !! ", " เวลาออด", false);
        row("Frame2", "Form1", design(120, 360, 8130, 5775), true, " แก้ไขเวลาออด", " แก้ไขเวลา ออด!! ", true);
        // Put away above the window, and hidden there until it is brought in.
        row("Frame5", "Form1", design(120, -5910, 6495, 5655), true, " รายละเอียดอุปกรณ์ควบคุม ", none, true);
        // With leftFixed false and width -1, only the top is compared, here 840 / 15 = 56. The
        // left and height values in such rows take no part in the check.
        row("Label5", "Form1", design(5160, 840, -1, 630), false, "โปรแกรม Orvana", "โปรแกรม Orvana", false);
        row("Label1", "Form1", design(7290, 1920, -1, 1110), false, "", " เวลาปัจจุบัน ", false);
        row("Label2", "Form1", design(7320, 2880, -1, 1290), false, "", none, false);
        row("Label19", "Form1", design(9480, 2640, -1, 825), false, "0", " ความยาวเสียง ", false);
        row("Label20", "Form1", design(9480, 3360, -1, 825), false, "0", " จำนวนครั้ง ", false);
        row("Label22", "Form1", design(120, 5640, -1, 195), true, "หวังว่าโปรแกรมนี้คงเป็นประโยชน์ต่อองค์กรของท่าน ไม่มากก็น้อย", none,
            false);
        row("Command3", "Form1", design(4800, 5280, 735, 615), true, "", " ออดฉุกเฉิน ", false);
        row("Command4", "Form1", design(6600, 5280, 735, 615), true, "", " แก้ไขเวลา ", false);
        row("Command6", "Form1", design(7440, 5280, 735, 615), true, "", " ส่วนควบคุม ", false);
        row("Command1", "Form1", design(8280, 5280, 735, 615), true, "", " ซ่อนตัว ", false);
        row("Command8", "Form1", design(9120, 5280, 735, 615), true, "", " ออกจากโปรแกรม ", false);
        row("Image1", "Form1", design(5280, 1560, 480, 480), true, "", none, true);
        row("Image7", "Form1", design(6000, 1560, 480, 480), true, "", none, true);
        row("Image5", "Form1", design(7200, 1560, 480, 480), true, "", none, true);
        row("Image6", "Form1", design(8280, 1560, 480, 480), true, "", none, true);
        row("Image4", "Form1", design(9000, 1560, 480, 480), true, "", none, true);
        row("Label28778", "Form1", design(7080, 3720, -1, 510), false, "11", none, true);
        row("Command3xx2a", "Form1", design(5760, 4200, 1095, 375), true, "ปิดทันที", "ปิดคอมพิวเตอร์ทันที", true);
        row("Command3xxa", "Form1", design(7680, 4200, 975, 375), true, "ยกเลิก", "ยกเลิกการปิดคอมพิวเตอร์", true);
        // Not hidden, yet out of sight: its top is 6240 / 15 = 416, below the full window height
        // of 6165 / 15 = 411.
        row("Label28123", "Form1", design(8160, 6240, 1575, 375), true, "Label21", none, false);
        // The Combo rows sample the ends of the columns. Hours are Combo1 to Combo24 and minutes
        // Combo25 to Combo48, so a period's minute list has its hour list's number plus 24, as
        // selectorEntries() checks for all of them.
        row("Combo1", "Frame2", design(960, 480, 615, 315), true, "", none, false);
        row("Combo12", "Frame2", design(960, 4440, 615, 315), true, "", none, false);
        row("Combo13", "Frame2", design(4920, 480, 615, 315), true, "", none, false);
        row("Combo25", "Frame2", design(1800, 480, 615, 315), true, "", none, false);
        row("Combo48", "Frame2", design(5760, 4440, 615, 315), true, "", none, false);
        row("Text13", "Frame2", design(2640, 480, 495, 285), true, "", none, false);
        row("Text14", "Frame2", design(3240, 480, 495, 285), true, "", none, false);
        row("Text36", "Frame2", design(2640, 4080, 495, 285), true, "", none, false);
        row("Text41", "Frame2", design(7200, 480, 495, 285), true, "", none, false);
        row("Text97", "Frame2", design(6600, 4440, 495, 285), true, "", none, false);
        row("Combo49", "Frame2", design(960, 5160, 615, 315), true, "", none, false);
        row("Combo50", "Frame2", design(1920, 5160, 615, 315), true, "", none, false);
        row("Check26", "Frame2", design(2640, 5160, 2175, 375), true, "ตั้งเวลาปิดคอมพิวเตอร์", " ต้องการตั้งเวลาปิดคอมพิวเตอร์ ",
            false);
        row("Image10", "Frame2", design(6600, 5040, 540, 570), true, "", " ยกเลิก ", false);
        row("Image9", "Frame2", design(7080, 5040, 735, 600), true, "", " บันทึก ", false);
        row("Label8", "Frame2", design(240, 5520, -1, 195), true, "ขอให้ทุกคาบเรียนเริ่มและจบตรงเวลา", "ทุกคาบตรงเวลา", false);
        row("Image8", "Frame5", design(0, 0, 6525, 5655), true, "", none, false);
        row("Command11", "Frame5", design(5520, 5040, 735, 375), true, "ทดสอบ", "ทดสอบการเชื่อมต่อ", false);
        row("Label28", "Frame5", design(45, 4920, -1, 195), false,
            "** ไฟ +5V,+12V สามารถต่อออกมาจาก คอมพิวเตอร์ได้ สีแดง +5V สีเหลือง +12V", none, false);
        // The left edge is not given because a board slot hangs from its right edge;
        // boardSlotsAndFonts() checks that edge.
        row("Label3", "Frame1", design(-1, 360, -1, 240), false, "", none, false);
        row("Label45", "Frame1", design(-1, 4800, -1, 240), false, "", none, false);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(bool, leftFixed);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(bool, hidden);

        auto* w = m_form->findChild<QWidget*>(name);
        // Stops the row here when the name is unknown, before the pointer is used below.
        QVERIFY2(w, qPrintable(name));
        // findChild() returns one match even if several widgets share the name, so the count makes
        // sure the name is unique.
        QCOMPARE(m_form->findChildren<QWidget*>(name).size(), 1);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->y(), rect.y());
        if (leftFixed)
            QCOMPARE(w->x(), rect.x());
        // A width of -1 became 0 in design(), so widgets sized to their text skip this comparison.
        if (rect.width() > 0)
            QCOMPARE(w->size(), rect.size());
        QCOMPARE(textOf(w), text);
        QCOMPARE(w->toolTip(), tip);
        // isHidden() tells whether the widget itself was put away. isVisible() would be false for
        // all of them here, as the window has not been shown.
        QCOMPARE(w->isHidden(), hidden);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour"); // text colour of a label, background of a panel
        QTest::newRow("Frame1") << "Frame1" << QColor(0x00, 0x80, 0x00);
        QTest::newRow("Frame2") << "Frame2" << QColor(0x00, 0x40, 0x00);
        QTest::newRow("Frame5") << "Frame5" << QColor(0xFF, 0xFF, 0x80);
        QTest::newRow("Label5") << "Label5" << QColor(0x00, 0x40, 0x00);
        QTest::newRow("Label1") << "Label1" << QColor(0x00, 0x40, 0x00);
        QTest::newRow("Label2") << "Label2" << QColor(0xFF, 0x00, 0x00);
        QTest::newRow("Label19") << "Label19" << QColor(0x80, 0x80, 0xFF);
        QTest::newRow("Label20") << "Label20" << QColor(0x80, 0x80, 0xFF);
        QTest::newRow("Label22") << "Label22" << QColor(0x00, 0x00, 0x80);
        QTest::newRow("Label6") << "Label6" << QColor(0x00, 0x00, 0xFF);
        QTest::newRow("Label28778") << "Label28778" << QColor(0x00, 0x40, 0x40);
        QTest::newRow("Label28") << "Label28" << QColor(0x00, 0x00, 0x80);
        QTest::newRow("Label8") << "Label8" << QColor(0xFF, 0xFF, 0x00);
        // The tag differs from the object name in this row and the next; the lookup uses the first
        // column, not the tag.
        QTest::newRow("Label3 slot") << "Label3" << QColor(0xFF, 0xFF, 0x00);
        QTest::newRow("Label45 slot") << "Label45" << QColor(0xFF, 0xFF, 0x00);
    }
    void colours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QWidget* w = m_form->findChild<QWidget*>(name);
        QVERIFY(w);
        // A frame is judged by its background and a label by its text colour. The other branch
        // uses its cast without a check, so each name in the table must belong to a CaptionFrame
        // or a CaptionLabel.
        if (auto* frame = qobject_cast<CaptionFrame*>(w))
            QCOMPARE(frame->background(), colour);
        else
            QCOMPARE(qobject_cast<CaptionLabel*>(w)->textColour(), colour);
    }

    // Board slots: bold on black, right-aligned, empty, sized to their text at the right edge
    // the design gives them; Thai texts everywhere have a face that draws Thai.
    void boardSlotsAndFonts()
    {
        MainWindow& f = *m_form;
        for (int p = 1; p <= 24; ++p) {
            CaptionLabel* slot = f.period(p).boardSlot;
            QCOMPARE(slot->parentWidget(), f.boardFrame);
            QVERIFY(slot->caption().isEmpty());
            // Without this flag Qt would not fill the label from its palette, and the black tested
            // next would not be painted.
            QVERIFY(slot->autoFillBackground());
            QCOMPARE(slot->palette().color(QPalette::Window), QColor(Qt::black));
            QVERIFY(slot->alignment().testFlag(Qt::AlignRight));
            QVERIFY(slot->font().bold());
            // x + width is the first pixel past the slot, measured inside the board: 137 for
            // periods 1 to 12, 289 for 13 to 24. The edge must hold whatever the width, since the
            // slot is sized to its text.
            QCOMPARE(slot->x() + slot->width(), p <= 12 ? 137 : 289);
        }
        for (const char* name : { "Label5", "Label1", "Label2", "Label19", "Label22", "Label28778", "Label28" }) {
            auto* label = f.findChild<CaptionLabel*>(QString::fromLatin1(name));
            QVERIFY2(drawsThai(label->font()), name);
        }
        QVERIFY(f.titleLabel->font().bold());
        QVERIFY(f.countdownLabel->font().bold());
        QVERIFY(!f.clockLabel->font().bold());
        QVERIFY(drawsThai(f.shutdownSwitch->font()));
    }

    // The 24 name labels of the board: white, bold, fixed sizes, two columns of twelve rows.
    void boardNameLabels()
    {
        // The two columns differ by a few twips but land on the same pixels: 740 and 735 both give
        // 49, 1960 and 1965 both give 131. Rows therefore line up across the board.
        static const int leftTops[12] = { 360, 740, 1140, 1560, 1960, 2380, 2800, 3200, 3630, 4040, 4440, 4800 };
        static const int rightTops[12] = { 360, 735, 1140, 1560, 1965, 2385, 2805, 3195, 3630, 4035, 4440, 4800 };
        QList<CaptionLabel*> names;
        // The list also may hold name labels with another parent, so it is narrowed to the
        // board's. Order is kept, and the loop below relies on it being the order of the periods.
        for (CaptionLabel* l : m_form->periodNameLabels)
            if (l->parentWidget() == m_form->boardFrame)
                names.append(l);
        // Must pass before the loop indexes names[p - 1] up to 23.
        QCOMPARE(names.size(), 24);
        for (int p = 1; p <= 24; ++p) {
            CaptionLabel* l = names[p - 1];
            const bool left = p <= 12;
            // Period 13 starts the right column, hence p - 13 for index 0.
            const int top = left ? leftTops[p - 1] : rightTops[p - 13];
            QCOMPARE(l->caption(), QStringLiteral("ช่วงที่ ") + QString::number(p));
            // One-digit periods are 615 twips wide (41 pixels) and two-digit ones 855 (57). The
            // columns start at 16 and 168 pixels.
            QCOMPARE(l->geometry(), design(left ? 240 : 2520, top, p <= 9 ? 615 : 855, 255));
            QCOMPARE(l->textColour(), QColor(Qt::white));
            QVERIFY(l->font().bold());
            // The slot shares the row's top.
            QCOMPARE(m_form->period(p).boardSlot->y(), l->y());
        }
        // The same widths as plain pixels, independent of design(), on both sides of the change:
        // names[8] is period 9 and names[9] period 10.
        QCOMPARE(names[8]->width(), 41);
        QCOMPARE(names[9]->width(), 57);
    }

    // Builds the expected lists and compares them entry by entry, so order and spelling count as
    // well as content. Hours are unpadded, 0 to 23, then "no", 25 in all; minutes are padded, 00
    // to 59.
    void selectorEntries()
    {
        QStringList hours, minutes;
        for (int h = 0; h < 24; ++h)
            hours << QString::number(h);
        hours << QStringLiteral("no");
        for (int m = 0; m < 60; ++m)
            minutes << QString::asprintf("%02d", m);
        auto entries = [](QComboBox* c) {
            QStringList list;
            for (int i = 0; i < c->count(); ++i)
                list << c->itemText(i);
            return list;
        };
        for (int p = 1; p <= 24; ++p) {
            QComboBox* hour = m_form->findChild<QComboBox*>(QStringLiteral("Combo%1").arg(p));
            QComboBox* minute = m_form->findChild<QComboBox*>(QStringLiteral("Combo%1").arg(p + 24));
            // Ties the member reached through period(p) to the widget of that name, so a swapped
            // pair of selectors fails even though their entries are alike.
            QCOMPARE(hour, m_form->period(p).hourSelector);
            QCOMPARE(minute, m_form->period(p).minuteSelector);
            QCOMPARE(entries(hour), hours);
            QCOMPARE(entries(minute), minutes);
            QVERIFY(!hour->isEditable() && !minute->isEditable());
            // -1 means no entry is selected: a window that has not been started shows no hour yet.
            QCOMPARE(hour->currentIndex(), -1);
        }
        QCOMPARE(entries(m_form->shutdownHourSelector), hours);
        // Unlike a period's minute list, the shutdown's ends with "no" as well, which makes 61
        // entries.
        QCOMPARE(entries(m_form->shutdownMinuteSelector), minutes + QStringList { QStringLiteral("no") });
        QCOMPARE(m_form->shutdownMinuteSelector->count(), 61);
        QVERIFY(!m_form->shutdownHourSelector->isEditable() && !m_form->shutdownMinuteSelector->isEditable());
    }

    void timers()
    {
        const QList<QPair<QString, int>> expected = {
            { "Timer1", 500 }, { "Timer2", 1000 }, { "Timer23", 1000 }, { "Timer6", 10 },
            { "Timer7", 10 },  { "Timer13", 10 },  { "Timer14", 1 },    { "Timer8", 1 },
            { "Timer19", 1 },  { "Timer9", 1 },    { "Timer18", 1 },    { "Timer17", 1 },
        };
        // The bell controller's timers and the window's own; only the clock runs once started.
        m_h->core.Load();
        // The two sources are joined and their total compared with the table. As the names in the
        // table differ, equal sizes and a match for each name mean there is no timer missing and
        // none extra.
        const QList<Timer*> timers = m_h->core.timerList() + m_form->timers();
        QCOMPARE(timers.size(), expected.size());
        for (const auto& [name, interval] : expected) {
            // The capture makes a new reference because before C++20 a lambda may not capture a
            // structured binding directly.
            const auto it = std::find_if(timers.begin(), timers.end(), [&name = name](Timer* t) { return t->name() == name; });
            QVERIFY2(it != timers.end(), qPrintable(name));
            QCOMPARE((*it)->interval(), interval);
            // Looked at after Load(), so this checks both that Timer1 is running and that the
            // other eleven are idle.
            QCOMPARE((*it)->isEnabled(), name == QLatin1String("Timer1"));
        }
    }

    // Out of sight at start, and at the resting places inside the window: the panel tops count
    // in units of 75 twips.
    void panelsOutOfSightAndAtRest()
    {
        MainWindow& f = *m_form;
        // 6165 twips is 411 pixels, the height of the window once it has fully popped up;
        // trayWindow() expects the same value.
        const int fullHeight = design(0, 0, 0, 6165).height();
        QVERIFY(f.devicePanel->geometry().bottom() < 0);
        QVERIFY(f.shutdownTimeLabel->y() >= fullHeight);

        // One unit is 75 twips, or 5 pixels, so -95 puts the top at -475. The editor is 385 pixels
        // high, which leaves its last row at -91, above the window.
        f.applyEditorTop(-95);
        QVERIFY(f.editorFrame->geometry().bottom() < 0);
        f.applyEditorTop(5);
        // 5 units of 5 pixels, one pixel lower than the 24 at which the frame is created.
        QCOMPARE(f.editorFrame->y(), 25);
        // Geometry is relative to the parent, so both pictures are moved by the frame's position
        // to compare them with the window's height.
        const QRect save = f.savePicture->geometry().translated(f.editorFrame->pos());
        const QRect cancel = f.cancelPicture->geometry().translated(f.editorFrame->pos());
        QVERIFY(save.bottom() < fullHeight && cancel.bottom() < fullHeight);
        // The editor at rest overlaps the board, which is why stacking() matters.
        QVERIFY(f.editorFrame->geometry().intersects(f.boardFrame->geometry()));

        f.applyDeviceTop(-100);
        QVERIFY(f.devicePanel->geometry().bottom() < 0);
        f.applyDeviceTop(2);
        // 2 units of 5 pixels. The left edge checked next stays at 120 / 15 = 8: moving the panel
        // changes only its top.
        QCOMPARE(f.devicePanel->y(), 10);
        QCOMPARE(f.devicePanel->x(), design(120, 0, 0, 0).x());
    }

    // The editor lies over the board and the device panel over everything.
    void stacking()
    {
        // Qt keeps sibling widgets in stacking order in children(), the later ones drawn on top,
        // so comparing positions in the list compares what covers what.
        const QList<QObject*> order = m_form->children();
        const auto at = [&](QWidget* w) { return order.indexOf(w); };
        QVERIFY(at(m_form->editorFrame) > at(m_form->boardFrame));
        QVERIFY(at(m_form->editorFrame) > at(m_form->emergencyButton));
        // With the checks above, this also places the device panel over the board and the
        // emergency button.
        QVERIFY(at(m_form->devicePanel) > at(m_form->editorFrame));
    }

    // What the days of the week added covers nothing that was there: the days of each row in
    // the space its row leaves (inside the editor's border), their headings, the shutdown's days
    // and the school week's button beside its switch, and the line of the next bell above the
    // title, with its longest text still on the window.
    void theDaysAndTheNextBellCoverNothing()
    {
        MainWindow& f = *m_form;
        QList<QWidget*> added { f.shutdownDaysButton, f.mondayToFridayButton };
        for (int p = 1; p <= kPeriods; ++p)
            added << f.period(p).daysButton;
        for (CaptionLabel* heading : f.daysHeadingLabels)
            added << heading;
        // Leaves out a border of two pixels on each side.
        const QRect inside = f.editorFrame->rect().adjusted(2, 2, -2, -2);
        for (QWidget* mine : added) {
            // A shared parent means shared coordinates, without which the overlap tests below
            // would mean nothing.
            QCOMPARE(mine->parentWidget(), f.editorFrame);
            QVERIFY2(inside.contains(mine->geometry()), qPrintable(mine->objectName()));
            // Direct children only, as deeper ones use other coordinates. The added widgets are
            // among them and so are checked against each other too, and hidden siblings count like
            // shown ones.
            for (QWidget* other : f.editorFrame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == mine || other->isWindow())
                    continue;
                QVERIFY2(!mine->geometry().intersects(other->geometry()),
                         qPrintable(mine->objectName() + QStringLiteral(" covers ") + other->objectName()));
            }
        }
        for (int p = 1; p <= kPeriods; ++p) {
            DaysButton* days = f.period(p).daysButton;
            QCOMPARE(days->y(), f.period(p).lengthField->y()); // on its row
            // right() is the last pixel inside the field, so a button that starts on the very next
            // pixel passes.
            QVERIFY(days->x() > f.period(p).lengthField->geometry().right());
            QCOMPARE(days->objectName(), QStringLiteral("Days%1").arg(p));
        }

        // The text is set before the geometry is read, so the line is measured with its long
        // caption.
        f.showNextBell(QStringLiteral("วันนี้ไม่มีออด ครั้งต่อไป วันพฤหัสบดี 23:59:59 (อีก 6 วัน)"));
        const QRect line = f.nextBellLine->geometry();
        QVERIFY(line.left() >= 0 && line.right() < f.width() && line.top() >= 0);
        QVERIFY(line.bottom() < f.titleLabel->geometry().top());
        for (QWidget* other : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The two panels are meant to lie over the window's contents when brought in, so
            // overlapping them is no fault. Windows have screen coordinates and cannot be
            // compared.
            if (other == f.nextBellLine || other == f.editorFrame || other == f.devicePanel || other->isWindow())
                continue;
            QVERIFY2(!line.intersects(other->geometry()), qPrintable(QStringLiteral("the next bell's line covers ") + other->objectName()));
        }
        // Fitting between the window's edges is not enough: the caption's own width must also fit
        // the line, or the text would be cut off.
        QVERIFY(f.nextBellLine->fontMetrics().horizontalAdvance(f.nextBellLine->caption()) <= line.width());
    }

    // The tray window: never shown, its caption is the icon's tip, the icon comes first.
    void trayWindow()
    {
        // Drops the fixture's window first, leaving the one reached through h.form() as the window
        // under test.
        m_form.reset();
        Harness& h = *m_h;
        QVERIFY(h.start());
        QCOMPARE(h.trayWindow->windowTitle(), QStringLiteral(" Orvana "));
        QVERIFY(!h.trayWindow->isVisible());
        QVERIFY(h.tray.isShown());
        // Its first line; the next bell follows it (tst_tray_exit).
        QCOMPARE(h.tray.tip.section(QLatin1Char('\n'), 0, 0), QStringLiteral(" Orvana "));
        QCOMPARE(h.tray.addCalls, 1);
        QVERIFY(h.form().isVisible());
        QCOMPARE(h.form().height(), 0); // the pop-up grows it
        // Moves the harness's time on, so that the pop-up can take the height from 0 to its full
        // 411 pixels.
        h.advanceMs(2000);
        QCOMPARE(h.form().height(), design(0, 0, 0, 6165).height());
        QVERIFY(!h.trayWindow->isVisible());
    }
};

// Makes the QApplication that widgets need and runs the private slots, pairing each test with its
// _data function by name. The moc file is included after it because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
