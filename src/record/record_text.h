#pragma once

#include "record/record.h"

#include <QString>

namespace orvana::record {

// One entry in Thai words, without its time: "ออดช่วงที่ 3 เวลา 8:00:00 ดังครบ 2 ครั้ง ครั้งละ 3
// วินาที". Each face that shows the record (orvanactl, the service's journal) says it so.
QString entryText(const Entry& entry);

// When it happened, in local time as Thai readers write it (Buddhist Era year): "2569-03-02 08:00:01".
QString whenText(const QDateTime& at);

// The record could not be written (what the service and the window tell), and why.
QString writeFailedText(const QString& why);

} // namespace orvana::record
