// The count and length fields: at most two characters from the keyboard or the clipboard, while
// a text put in by the program is kept whole.
#include "ui/widgets.h"

#include <QClipboard>
#include <QtTest>

using namespace orvana;

// Each row takes one path: the test puts `before` in with setText, may select all of it, sends key
// events or a paste, then compares the whole text. The field is built anew for each row, so only
// the clipboard outlives a row, and paste() sets it again each time.
class ShortFieldTest : public QObject {
    Q_OBJECT
private slots:
    void typing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("third character refused") << "" << false << 0 << "123" << "12";
        QTest::newRow("one there, one more") << "5" << false << 0 << "67" << "56";
        QTest::newRow("selection replaced") << "12" << true << 0 << "345" << "34";
        QTest::newRow("full field takes nothing") << "12" << false << 0 << "3" << "12";
        // One backspace turns "12" into "1", which leaves room for one character: "3" goes in and
        // "4" is refused.
        QTest::newRow("room after deleting") << "12" << false << 1 << "34" << "13";
        QTest::newRow("long stored text takes nothing") << "123456" << false << 0 << "7" << "123456";
        // Five backspaces cut "123456" to "1", so "7" fits and "89" is refused. With fewer than
        // five the field would still be full.
        QTest::newRow("long stored text deleted down to room") << "123456" << false << 5 << "789" << "17";
        // The limit counts characters, not digits: the minus sign takes one of the two places, so
        // "-39" ends as "-3".
        QTest::newRow("long stored text replaced") << "123456" << true << 0 << "-39" << "-3";
    }
    void typing()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(int, backspaces);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QWidget parent;
        ShortField field(&parent, "Text13");
        field.setText(before);
        // Checked before any key is sent, so that a stored text cut by setText fails here and not
        // as a puzzling result of the typing.
        QCOMPARE(field.text(), before); // put in whole by the program
        if (selectAll)
            field.selectAll();
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), after);
    }

    void paste_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("long text cut to two") << "" << false << "98765" << "98";
        // The room is two less what is already there: with "1" in the field only the "9" of
        // "98765" goes in.
        QTest::newRow("cut to the room left") << "1" << false << "98765" << "19";
        QTest::newRow("no room") << "12" << false << "9" << "12";
        QTest::newRow("over a selection") << "12" << true << "345" << "34";
        QTest::newRow("first line only") << "" << false << "4\n5" << "4";
    }
    void paste()
    {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        QWidget parent;
        ShortField field(&parent, "Text14");
        field.setText(before);
        if (selectAll)
            field.selectAll();
        QApplication::clipboard()->setText(clipboard);
        // The paste would prove nothing if the platform did not hand back the text just set, so
        // such a row is skipped rather than failed.
        if (QApplication::clipboard()->text() != clipboard)
            QSKIP("no clipboard on this platform");
        QTest::keySequence(&field, QKeySequence::Paste);
        QCOMPARE(field.text(), after);
    }
};

QTEST_MAIN(ShortFieldTest)
#include "tst_short_field.moc"
