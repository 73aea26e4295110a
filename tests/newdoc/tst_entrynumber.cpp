#include "document/records/entrynumber.h"

#include <QtTest>

class TestEntryNumber : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void padded();
};

void TestEntryNumber::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("value");

    QTest::newRow("draft") << "001 (Entwurf)" << 3 << "001" << QChar() << 1;
    QTest::newRow("draft with letter") << "012a (Entwurf)" << 3 << "012a" << QChar('a') << 12;
    QTest::newRow("locked with letter") << "012a" << 3 << "012a" << QChar('a') << 12;
    QTest::newRow("locked") << "012" << 3 << "012" << QChar() << 12;
    QTest::newRow("draft without letter") << "012 (Entwurf)" << 3 << "012" << QChar() << 12;
    QTest::newRow("wide") << "10000 (Entwurf)" << 5 << "10000" << QChar() << 10000;
    QTest::newRow("empty") << "" << -1 << "" << QChar() << 0;
    QTest::newRow("no digits") << "abc (Entwurf)" << -1 << "" << QChar() << 0;
    QTest::newRow("blank first") << " 012" << -1 << "" << QChar() << 0;
    // Other scripts' decimal digits count as digits too.
    QTest::newRow("arabic-indic digits")
        << QString::fromUtf8("\u0661\u0662") << 2 << QString::fromUtf8("\u0661\u0662") << QChar() << 12;
    QTest::newRow("overlong") << "99999999999999" << 14 << "99999999999999" << QChar() << INT_MAX;
}

void TestEntryNumber::parsing()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(QString, cut);
    QFETCH(QChar, letter);
    QFETCH(int, value);
    QCOMPARE(EntryNumber::digits(text), digits);
    QCOMPARE(EntryNumber::cut(text), cut);
    QCOMPARE(EntryNumber::letter(text), letter);
    QCOMPARE(EntryNumber::value(EntryNumber::cut(text)), value);
}

void TestEntryNumber::padded()
{
    QCOMPARE(EntryNumber::padded(1, 3), QStringLiteral("001"));
    QCOMPARE(EntryNumber::padded(1000, 3), QStringLiteral("1000"));
    QCOMPARE(EntryNumber::padded(42, 5), QStringLiteral("00042"));
}

QTEST_MAIN(TestEntryNumber)
#include "tst_entrynumber.moc"
