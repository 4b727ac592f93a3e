// The settings file's text format: what the fuzzer found stays found.
#include "platform/ini_settings_store.h"

#include <QtTest>

using orvana::IniSettingsStore;

class StoreFormat : public QObject {
    Q_OBJECT
private slots:
    void writingBackIsStable_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("stray CR before CR LF") << QByteArray("[TI\x1b]\r\r\n = 9\r\n[Time]\r\nh1=8\r\r\n");
        QTest::newRow("fuzzer input") << QByteArray::fromBase64("bWU7AQBvAABjbm0kdA0KW1RJG10NDQogPSA5DQo=");
        QTest::newRow("lone CRs inside a line") << QByteArray("[Time]\nh1=8\rh2=9\n");
    }
    void writingBackIsStable()
    {
        QFETCH(QByteArray, input);
        const QByteArray once = IniSettingsStore::serialise(IniSettingsStore::parse(input, nullptr));
        bool damaged = true;
        const QByteArray twice = IniSettingsStore::serialise(IniSettingsStore::parse(once, &damaged));
        QVERIFY(!damaged);
        QCOMPARE(twice, once);
    }

    void crLfEndingsReadAsPlainValues()
    {
        bool damaged = true;
        const auto lines = IniSettingsStore::parse("[Time]\r\r\nh1=8\r\r\n", &damaged);
        QVERIFY(!damaged);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].name, QStringLiteral("h1"));
        QCOMPARE(lines[1].value, QStringLiteral("8"));
    }
};

QTEST_APPLESS_MAIN(StoreFormat)
#include "tst_store_format.moc"
