#include "core/texts.h"

namespace orvana::Texts {

QString ringing() { return QStringLiteral(" ออดเริ่มทำงาน "); }
QString clockTipPrefix() { return QStringLiteral("เวลาขณะนี้คือ "); }
QString countdown(int seconds)
{
    return QStringLiteral("อีก") + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ')
        + QStringLiteral("วินาทีจะปิดคอมพิวเตอร์");
}

} // namespace orvana::Texts
