/*
 * Builds the Thai sentences a window shows about the bell service: that it is away or back, that
 * its bus name is held by another program, that a user lacks a right, or that a request was
 * refused or not delivered. No state is kept: the result is a fixed text, or one with the caller's
 * string put in by QString::arg. The save messages say that the edited schedule is still on the
 * edit page, so a caller must keep the edits there when it shows one.
 */
#include "texts/face_texts.h"

namespace orvana::Texts {

QString showsTheService()
{
    return QStringLiteral("หน้าต่างนี้แสดงออดของบริการออด (orvanad): ออดดังจากบริการ แม้ไม่มีใครเข้าระบบ");
}

QString serviceAway()
{
    return QStringLiteral("บริการออดไม่ทำงาน: ออดจะไม่ดังจนกว่าบริการจะกลับมา "
                          "ให้ผู้ดูแลระบบตรวจด้วย systemctl status orvanad");
}

QString serviceAwayShort()
{
    return QStringLiteral("บริการออดไม่ทำงาน");
}

QString serviceBack()
{
    return QStringLiteral("บริการออดกลับมาทำงานแล้ว");
}

QString serviceImpostor(const QString& user)
{
    return QStringLiteral("ชื่อของบริการออดถูกโปรแกรมอื่นที่ไม่ใช่ผู้ใช้ %1 ถือไว้: หน้าต่างนี้ไม่เชื่อโปรแกรมนั้น "
                          "และออดจะไม่ดังจากบริการ ให้ผู้ดูแลระบบตรวจด้วย systemctl status orvanad")
        .arg(user);
}

QString serviceImpostorShort()
{
    return QStringLiteral("บริการออดไม่น่าเชื่อถือ");
}

namespace {
// One arg() call fills both %1 marks, because QString::arg replaces every occurrence of the
// lowest-numbered mark. For the login name user1 the command reads "sudo adduser user1 orvana".
QString askOrJoin(const QString& user)
{
    return QStringLiteral("ให้ผู้ดูแลระบบทำให้ หรือขอให้ผู้ดูแลเพิ่มผู้ใช้ %1 เข้ากลุ่ม orvana "
                          "(sudo adduser %1 orvana) แล้วออกจากระบบและเข้าใหม่")
        .arg(user);
}
} // namespace

QString saveNotAllowed(const QString& user)
{
    // arg() binds to the first literal only; askOrJoin returns its part already filled. The blank
    // that ends the first literal and the one that opens the last keep the sentences apart.
    return QStringLiteral("บันทึกตารางเวลาไม่ได้: ผู้ใช้ %1 ไม่มีสิทธิ์เปลี่ยนตารางเวลาออด ").arg(user) + askOrJoin(user)
        + QStringLiteral(" ตารางที่แก้ไว้ยังอยู่ในหน้าแก้ไข");
}

QString portNotAllowed(const QString& user)
{
    return QStringLiteral("เปลี่ยนพอร์ตของออดไม่ได้: ผู้ใช้ %1 ไม่มีสิทธิ์เปลี่ยนพอร์ตของออด ").arg(user) + askOrJoin(user);
}

QString ringNotAllowed(const QString& user)
{
    return QStringLiteral("กดออดไม่ได้: ผู้ใช้ %1 ไม่มีสิทธิ์กดออดหรือทดสอบสายออด "
                          "(กดได้เฉพาะผู้ที่นั่งหน้าเครื่องนี้ ผู้ดูแลระบบ และสมาชิกกลุ่ม orvana) ")
               .arg(user)
        + askOrJoin(user);
}

QString shutdownNotAllowed(const QString& user)
{
    return QStringLiteral("สั่งการปิดคอมพิวเตอร์ไม่ได้: ผู้ใช้ %1 ไม่มีสิทธิ์ยกเลิกหรือสั่งปิดคอมพิวเตอร์ "
                          "(ทำได้เฉพาะผู้ที่นั่งหน้าเครื่องนี้ ผู้ดูแลระบบ และสมาชิกกลุ่ม orvana) ")
               .arg(user)
        + askOrJoin(user);
}

QString recordNotAllowed(const QString& user)
{
    // Unlike askOrJoin, this advice also offers that an administrator opens the record for the
    // user. The single arg() fills all three %1 marks.
    return QStringLiteral("อ่านประวัติออดไม่ได้: ผู้ใช้ %1 ไม่มีสิทธิ์อ่านประวัติออดของบริการ "
                          "(ถ้าถูกถามรหัสผ่าน ต้องเป็นรหัสผ่านของผู้ดูแลระบบ) ให้ผู้ดูแลระบบเปิดดูให้ "
                          "หรือขอให้ผู้ดูแลเพิ่มผู้ใช้ %1 เข้ากลุ่ม orvana (sudo adduser %1 orvana) "
                          "แล้วออกจากระบบและเข้าใหม่")
        .arg(user);
}

QString saveOutOfDate()
{
    return QStringLiteral("ยังไม่ได้บันทึก: มีผู้บันทึกตารางเวลาจากที่อื่นหลังจากที่คุณเริ่มแก้ไข "
                          "ตารางที่คุณแก้ไว้ยังอยู่ในหน้าแก้ไข กดบันทึกอีกครั้งเพื่อบันทึกทับ "
                          "หรือกดยกเลิกเพื่อดูตารางที่บันทึกไว้ล่าสุด");
}

QString saveNotTaken(const QString& why)
{
    // The reason goes in with the only arg() call, so a percent mark in the service's own words is
    // not taken for a place to fill.
    return QStringLiteral("บริการออดไม่ได้บันทึกตารางเวลา ตารางที่แก้ไว้ยังอยู่ในหน้าแก้ไข: %1").arg(why);
}

QString portNotTaken(const QString& why)
{
    return QStringLiteral("บริการออดไม่ได้เปลี่ยนพอร์ตของออด: %1").arg(why);
}

QString serviceRefused(const QString& why)
{
    return QStringLiteral("บริการออดไม่รับคำสั่งนี้ ลองอีกครั้ง: %1").arg(why);
}

QString recordNotSent(const QString& why)
{
    return QStringLiteral("บริการออดไม่ได้ส่งประวัติออดมา ลองเปิดรายการอีกครั้ง: %1").arg(why);
}

QString saveNotDelivered(const QString& why)
{
    return QStringLiteral("บันทึกตารางเวลาไม่ได้ เพราะติดต่อบริการออดไม่ได้ ตารางที่แก้ไว้ยังอยู่ในหน้าแก้ไข "
                          "ลองบันทึกอีกครั้งเมื่อบริการกลับมา (%1)")
        .arg(why);
}

QString actionNotDelivered(const QString& why)
{
    return QStringLiteral("ติดต่อบริการออดไม่ได้ คำสั่งนี้จึงไม่มีผล (%1)").arg(why);
}

} // namespace orvana::Texts
