// Draws the README's picture of the schedule editor's days: the main window with the editor in,
// a school week's timetable, and one bell time's list of days open.
//   orvana_editor_picture <output.png> [<window.png>]
// and, with a second name, the window alone as it stands before the editor comes in.
// The window runs on the tests' virtual time, memory store and recording bell line: nothing of
// the machine's (its serial port, its store) is touched. Built on request only
// (`cmake --build build --target orvana_editor_picture`).
#include "harness.h"

#include "core/schedule/period_table.h"
#include "ui/days_control.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

using namespace orvana;
using namespace orvana::test;

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s output.png [window.png]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A Wednesday morning. The school rings Monday to Friday; on Wednesdays the afternoon ends
    // early with a bell of its own, and a Saturday class has one bell. The computer switches
    // itself off on school days.
    Harness h(QDateTime(QDate(2026, 3, 4), QTime(7, 30)));
    writeDefaultSchedule(h.store);
    const struct {
        int period;
        const char* hour;
        const char* minute;
        const char* days;
    } timetable[] = {
        { 1, "7", "50", "Mon-Fri" },  { 2, "8", "30", "Mon-Fri" },  { 3, "9", "20", "Mon-Fri" },
        { 4, "10", "10", "Mon-Fri" }, { 5, "11", "00", "Mon-Fri" }, { 6, "11", "50", "Mon-Fri" },
        { 7, "12", "40", "Mon-Fri" }, { 13, "13", "30", "Mon,Tue,Thu,Fri" },
        { 14, "14", "20", "Mon,Tue,Thu,Fri" }, { 15, "15", "10", "Mon,Tue,Thu,Fri" }, { 16, "14", "00", "Wed" },
        { 17, "9", "00", "Sat" },
    };
    for (int p = 1; p <= kPeriods; ++p)
        h.store.set(Section::timeWrite(), Key::hour(p), noText());
    for (const auto& t : timetable) {
        h.store.set(Section::timeWrite(), Key::hour(t.period), QString::fromLatin1(t.hour));
        h.store.set(Section::timeWrite(), Key::minute(t.period), QString::fromLatin1(t.minute));
        h.store.set(Section::days(), Key::days(t.period), QString::fromLatin1(t.days));
    }
    h.store.set(Section::timeWrite(), Key::hour(kShutdownSlot), QStringLiteral("16"));
    h.store.set(Section::timeWrite(), Key::minute(kShutdownSlot), QStringLiteral("30"));
    h.store.set(Section::number(), Key::count(kShutdownSlot), QStringLiteral("1"));
    h.store.set(Section::days(), Key::days(kShutdownSlot), QStringLiteral("Mon-Fri"));
    MainWindow& f = h.startShown();
    if (argc == 3 && !f.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    f.openEditor();
    h.advanceMs(3000);
    DaysButton* button = f.period(13).daysButton;
    button->openChooser();
    QApplication::processEvents();

    QPixmap picture = f.grab();
    QPainter painter(&picture);
    painter.drawPixmap(f.mapFromGlobal(button->chooser()->pos()), button->chooser()->grab());
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
