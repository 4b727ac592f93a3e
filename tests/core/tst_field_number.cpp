// How count and length texts are read: the clean-up the save applies to the fields, and the
// whole number (half to even, 16 bits) the clock and the save take from them.
#include "core/schedule/field_number.h"
#include "core/schedule/normalise_field.h"

#include <QtTest>

using namespace orvana;

// Checks two readings of the same kind of typed text: one gives back cleaned text, the other an
// optional 16-bit number. QtTest runs each slot ending in _data first, then calls the slot of the
// same name once per row, so a new case needs only a new row. The rows share no state, and both
// tables cover blanks, signs, stray letters and text without digits.
class FieldNumberTest : public QObject {
    Q_OBJECT
private slots:
    void normalise_data()
    {
        // The column names and types must match the QFETCH lines in normalise(), which look them
        // up by name while the test runs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zero") << "05" << "5";
        QTest::newRow("trailing letter") << "5x" << "5";
        QTest::newRow("leading blank") << " 7" << "7";
        QTest::newRow("full stop without fraction") << "2." << "2";
        QTest::newRow("negative") << "-3" << "-3";
        QTest::newRow("fraction only") << ".5" << "0.5";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("letter") << "x" << "0";
        // A sign or full stop with no digit beside it counts as no number and gives "0", never an
        // empty text.
        QTest::newRow("lone minus") << "-" << "0";
        QTest::newRow("lone full stop") << "." << "0";
        QTest::newRow("negative fraction") << "-.5" << "-0.5";
        QTest::newRow("negative zero") << "-0" << "0";
        // The minus goes only when every digit is zero: "-0.0" becomes "0", while "-.5" above
        // keeps its sign.
        QTest::newRow("negative zero fraction") << "-0.0" << "0";
        QTest::newRow("plus sign") << "+4" << "4";
        QTest::newRow("zeros around") << "007.250" << "7.25";
        QTest::newRow("blank between digits") << "1 2" << "12";
        QTest::newRow("tab and blanks") << "\t3 . 5 " << "3.5";
        QTest::newRow("second full stop ends it") << "1.2.3" << "1.2";
        // Reading stops at the first character that cannot go on with the number, so "1e3" gives 1
        // and not 1000.
        QTest::newRow("exponent is not read") << "1e3" << "1";
        QTest::newRow("comma is not a decimal mark") << "1,5" << "1";
        // With 21 digits on each side of the full stop, this row fails if the text ever passes
        // through a double or a 64-bit integer.
        QTest::newRow("long text kept exact") << "123456789012345678901.000000000000000000001"
                                              << "123456789012345678901.000000000000000000001";
    }
    void normalise()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normaliseField(text), expected);
        // The clean-up is stable: a cleaned text cleans up to itself.
        QCOMPARE(normaliseField(expected), expected);
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.5 to even 0") << "0.5" << true << 0;
        QTest::newRow("1.5 to even 2") << "1.5" << true << 2;
        QTest::newRow("2.5 to even 2") << "2.5" << true << 2;
        QTest::newRow("3.5 to even 4") << "3.5" << true << 4;
        QTest::newRow("-2.5 to even -2") << "-2.5" << true << -2;
        QTest::newRow("-3.5 to even -4") << "-3.5" << true << -4;
        QTest::newRow(".6 up") << ".6" << true << 1;
        QTest::newRow(".4 down") << ".4" << true << 0;
        QTest::newRow("-0.4 is 0") << "-0.4" << true << 0;
        // A double would store this as exactly 0.5, and half to even would then give 0. The
        // expected 1 needs the far digits to count.
        QTest::newRow("just above half") << "0.5000000000000000000001" << true << 1;
        QTest::newRow("just above half, even below") << "2.50000000000000000001" << true << 3;
        QTest::newRow("just below half") << "0.4999999999999999999999" << true << 0;
        QTest::newRow("half with trailing zeros") << "2.5000" << true << 2;
        QTest::newRow("largest") << "32767" << true << 32767;
        QTest::newRow("largest plus fraction below half") << "32767.4" << true << 32767;
        // The range is checked on the rounded value: 32767.5 goes to the even 32768, which is too
        // large, while -32768.5 goes to -32768 and fits. The 0 in rows that do not fit is a filler
        // that is never compared.
        QTest::newRow("32767.5 overflows") << "32767.5" << false << 0;
        QTest::newRow("32768 overflows") << "32768" << false << 0;
        QTest::newRow("smallest") << "-32768" << true << -32768;
        QTest::newRow("-32768.5 to even -32768") << "-32768.5" << true << -32768;
        QTest::newRow("-32768.6 overflows") << "-32768.6" << false << 0;
        QTest::newRow("-32769 overflows") << "-32769" << false << 0;
        QTest::newRow("long digit string overflows") << "123456789012345678901234567890" << false << 0;
        // Leading zeros do not count towards the size, so a text of many digits can still fit.
        QTest::newRow("long string of zeros fits") << "0000000000000000000000000012" << true << 12;
        QTest::newRow("99999 overflows") << "99999" << false << 0;
        QTest::newRow("blanks anywhere") << " 1 2 . 5 " << true << 12;
        QTest::newRow("blank after sign") << "- 3" << true << -3;
        QTest::newRow("trailing letter") << "2x" << true << 2;
        QTest::newRow("1. is 1") << "1." << true << 1;
        QTest::newRow("-1") << "-1" << true << -1;
        // Text without a number is a valid 0, not a failure; has_value() is false here only for
        // numbers out of range.
        QTest::newRow("empty is 0") << "" << true << 0;
        QTest::newRow("no is 0") << "no" << true << 0;
        QTest::newRow("letters after fraction") << "4.7abc" << true << 5;
    }
    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, expected);
        const std::optional<qint16> n = fieldNumber(text);
        QCOMPARE(n.has_value(), fits);
        // An empty optional must not be dereferenced, so the value is compared only in rows that
        // fit.
        if (fits)
            QCOMPARE(int(*n), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(FieldNumberTest)
#include "tst_field_number.moc"
