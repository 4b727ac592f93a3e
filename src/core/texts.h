#pragma once

#include "core/bell/line_fault.h"
#include "core/ports/port_inspector.h"

#include <QString>

namespace orvana::Texts {

// Texts the core hands to the window to show.
QString ringing();              // " ออดเริ่มทำงาน "
QString clockTipPrefix();       // "เวลาขณะนี้คือ "
QString countdown(int seconds); // "อีก N วินาทีจะปิดคอมพิวเตอร์"

// ---- the bell port and its faults
QString notRung();                       // the ring indicator's text for a ring that failed
QString lineFault(const LineFault& fault); // what is wrong and how to fix it
QString lineFaultShort(const LineFault& fault); // the same in a few words
QString lineFaultCleared(const QString& port);
QString lineReady();                     // the device panel's line when all is well
QString portChoiceNotSaved();            // the store refused the chosen port (in short)
QString portChoiceNotSavedInFull();
QString portHeading();                   // the chooser's heading
QString portDescription(const PortInspector::Port& port, bool isSerialPort1);
QString notificationTitle();

} // namespace orvana::Texts
