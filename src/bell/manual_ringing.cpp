// The emergency bell rings while its button is held; the line test does the same without the
// indicator. Any mouse button works. Whatever ends a press (see PictureButton) comes here as
// its release, once.
#include "window/form1.h"

namespace orvana {

void Form1::emergencyBellDown()
{
    Label2->setText(Texts::ringing());
    Label2->show();
    for (PictureBox* face : ringPictures())
        face->show();
    m_bellLine.LineOn();
}

void Form1::emergencyBellUp()
{
    Label2->setText(Texts::ringing());
    Label2->hide();
    for (PictureBox* face : ringPictures())
        face->hide();
    m_bellLine.LineOff();
}

void Form1::endHeldPresses()
{
    Command3->endPress();
    Command11->endPress();
}

void Form1::lineTestDown()
{
    m_bellLine.LineOn();
}

void Form1::lineTestUp()
{
    m_bellLine.LineOff();
}

} // namespace orvana
