#pragma once

#include <QString>

namespace orvana::Texts {

// Texts the core hands to the window to show.
QString ringing();              // " ออดเริ่มทำงาน "
QString clockTipPrefix();       // "เวลาขณะนี้คือ "
QString countdown(int seconds); // "อีก N วินาทีจะปิดคอมพิวเตอร์"

} // namespace orvana::Texts
