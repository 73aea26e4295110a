// The cloud service's JSON values: parsing, typing, getters, setters and writing back.
#include "sync/cloud/qdropboxjson.h"

#include <QtTest>

namespace
{
// A service answer that holds one value of each type the tests check: text, a small and a large
// integer, a nested object, an array whose string holds a comma and whose last element is an
// object, a boolean, a fraction and null.
const QString sample =
    QStringLiteral("{\"size\":\"0 bytes\",\"bytes\":0,\"modified\":\"Sat, 21 Aug 2010 22:31:20 +0000\","
                   "\"quota_info\":{\"shared\":253738410565,\"normal\":680031877871},"
                   "\"contents\":[\"a\",\"b, c\",{\"x\":1,\"y\":2}],\"is_dir\":false,\"rev\":3000000000,"
                   "\"ratio\":0.25,\"hash\":null}");
} // namespace

// Each slot with a _data partner runs once per row of the table that partner fills, and QFETCH
// reads that row's columns by name.
class TestDropboxJson : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void types_data();
    void types();
    void getters();
    void arrays_data();
    void arrays();
    void timestamps();
    void dayAndMonthNames();
    void writeBackAndCompare();
    void setters();
    void copies();
    void truncatedInput_data();
    void truncatedInput();
    void everyCut();
    void deepNesting_data();
    void deepNesting();
};

void TestDropboxJson::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("anonymous");
    QTest::addColumn<QStringList>("keys");

    // Each row gives the text, whether it reads as valid, whether it is a bare array, and the keys
    // that must be found afterwards.
    QTest::newRow("empty object") << "{}" << true << false << QStringList();
    QTest::newRow("empty text") << "" << false << false << QStringList();
    // The text has to open with a brace or bracket at its very first character, so one leading
    // blank already makes it invalid.
    QTest::newRow("blank before brace") << " {}" << false << false << QStringList();
    QTest::newRow("plain word") << "null" << false << false << QStringList();
    // A top-level array is stored under the key _anonArray rather than rejected, so hasKey finds
    // it there.
    QTest::newRow("top-level array") << "[1,2,3]" << true << true << QStringList{"_anonArray"};
    // This text is invalid, yet the key read before the broken one is kept: parsing holds on to
    // what it has read so far.
    QTest::newRow("final key without value") << "{\"a\":1,\"b\":}" << false << false << QStringList{"a"};
    QTest::newRow("service answer") << sample << true << false
                                    << QStringList{"bytes",      "contents", "hash", "is_dir", "modified",
                                                   "quota_info", "ratio",    "rev",  "size"};
    QTest::newRow("blanks and line breaks")
        << "{\n  \"a\" : 1 ,\n  \"b\" : { \"c\" : \"d\" } ,\n  \"e\" : [ 1 ]\n}" << true << false
        << QStringList{"a", "b", "e"};
    // Structure characters inside strings and keys are plain text.
    QTest::newRow("brackets in strings")
        << "{\"a\":\"x [y] {z}, w: v\",\"b c:d\":2}" << true << false << QStringList{"a", "b c:d"};
}

void TestDropboxJson::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, anonymous);
    QFETCH(QStringList, keys);

    QDropboxJson json(text);
    QCOMPARE(json.isValid(), valid);
    QCOMPARE(json.isAnonymousArray(), anonymous);
    for (const QString &key : keys)
        QVERIFY2(json.hasKey(key), qPrintable(key));
    // Written-back content is empty exactly when no key was read, so the broken row above still
    // writes back its key a although it is invalid.
    QCOMPARE(json.strContent().isEmpty(), keys.isEmpty());

    // A default-constructed object holds no text and counts as neither valid nor an array.
    QDropboxJson empty;
    QVERIFY(!empty.isValid());
    QVERIFY(!empty.isAnonymousArray());
}

void TestDropboxJson::types_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");

    // The type codes are plain ints: 0 integer, 1 string, 2 object, 3 array, 4 fraction, 5
    // boolean, 6 large unsigned, 7 null.
    QTest::newRow("string") << "size" << 1;
    QTest::newRow("small integer") << "bytes" << 0;
    QTest::newRow("nested object") << "quota_info" << 2;
    QTest::newRow("array") << "contents" << 3;
    QTest::newRow("fraction") << "ratio" << 4;
    QTest::newRow("boolean") << "is_dir" << 5;
    // The value 3000000000 lies above 2147483647, the largest signed 32-bit value, so it gets code
    // 6, while the 0 under bytes gets code 0.
    QTest::newRow("unsigned 32 bits") << "rev" << 6;
    QTest::newRow("null") << "hash" << 7;
    // A missing key also reports the null code, so type alone cannot tell null from absent; hasKey
    // can.
    QTest::newRow("missing key") << "nothing" << 7;
}

void TestDropboxJson::types()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QDropboxJson json(sample);
    QCOMPARE(json.type(key), type);
}

void TestDropboxJson::getters()
{
    QDropboxJson json(QStringLiteral(
        "{\"s\":\"text \\\"q\\\"\",\"n\":-42,\"u\":3000000000,\"f\":2.5,\"b\":false,\"t\":true,"
        "\"big\":253738410565,\"j\":{\"k\":7}}"));
    QVERIFY(json.isValid());

    // A string comes back as it was written, with its backslash escapes, not decoded.
    QCOMPARE(json.getString("s"), QStringLiteral("text \\\"q\\\""));
    // Getters check the stored type. A getter asked for a value of another type returns the empty
    // or zero value unless its second argument is true.
    QCOMPARE(json.getString("n"), QString());
    QCOMPARE(json.getString("n", true), QStringLiteral("4"));
    QCOMPARE(json.getInt("n"), qint64(-42));
    // 3000000000 is stored as unsigned, so the signed getter gives 0, and -42 read through getUInt
    // below gives 0 as well.
    QCOMPARE(json.getInt("u"), qint64(0));
    QCOMPARE(json.getUInt("u"), quint64(3000000000u));
    QCOMPARE(json.getUInt("n"), quint64(0));
    QCOMPARE(json.getDouble("f"), 2.5);
    // getDouble accepts integer values without forcing, even one too large for 32 bits.
    QCOMPARE(json.getDouble("big"), 253738410565.0);
    QCOMPARE(json.getDouble("n"), 0.0);
    QCOMPARE(json.getDouble("n", true), -42.0);
    QCOMPARE(json.getBool("b"), false);
    QCOMPARE(json.getBool("t"), true);
    QCOMPARE(json.getBool("s"), false);
    // When forced, a non-empty string reads as true.
    QCOMPARE(json.getBool("s", true), true);
    QCOMPARE(json.getInt("missing", true), qint64(0));

    // getJson returns a nested object only for object values and null for any other value.
    QVERIFY(json.getJson("s") == nullptr);
    QDropboxJson *nested = json.getJson("j");
    QVERIFY(nested);
    QCOMPARE(nested->getInt("k"), qint64(7));
}

void TestDropboxJson::arrays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("elements");

    // Elements come back as raw text: strings lose their quotes, objects and arrays keep their
    // inner spacing, and commas or braces inside strings neither split nor end an element.
    QTest::newRow("strings and object") << "[\"a\", \"b, c\", {\"x\": 1, \"y\": \"}\"}]"
                                        << QStringList{"a", "b, c", "{\"x\": 1, \"y\": \"}\"}"};
    QTest::newRow("numbers") << "[1, 2, 3]" << QStringList{"1", "2", "3"};
    QTest::newRow("empty") << "[]" << QStringList();
    // An empty slot between two commas yields an empty element instead of being skipped.
    QTest::newRow("empty element") << "[1,,2]" << QStringList{"1", "", "2"};
    QTest::newRow("escaped quotes") << "[\"a\\\"b\", {\"k\": \"c\\\"d\"}]"
                                    << QStringList{"a\\\"b", "{\"k\": \"c\\\"d\"}"};
    QTest::newRow("nested arrays") << "[[1, 2], [3]]" << QStringList{"[1, 2]", "[3]"};
}

void TestDropboxJson::arrays()
{
    QFETCH(QString, text);
    QFETCH(QStringList, elements);

    QDropboxJson top(text);
    QVERIFY(top.isValid());
    QCOMPARE(top.getArray(), elements);

    // The same array under a key, with a member after it, checks that reading resumes past the
    // closing bracket.
    QDropboxJson keyed(QStringLiteral("{\"list\":%1,\"after\":5}").arg(text));
    QVERIFY(keyed.isValid());
    QCOMPARE(keyed.getArray("list"), elements);
    QCOMPARE(keyed.getInt("after"), qint64(5));
    // Without a key, getArray reads only a top-level array, so an object with keys gives an empty
    // list.
    QCOMPARE(keyed.getArray(), QStringList());
}

void TestDropboxJson::timestamps()
{
    // The text's clock fields are read as local time: the parsed value equals a local time with
    // the same fields, even though the text carries +0000.
    const QDateTime expected(QDate(2010, 8, 21), QTime(22, 31, 20), Qt::LocalTime);
    QDropboxJson json(sample);
    QCOMPARE(json.getTimestamp("modified"), expected);
    QVERIFY(!json.getTimestamp("size").isValid());
    // Forcing does not turn an integer into a time.
    QVERIFY(!json.getTimestamp("bytes", true).isValid());
    QVERIFY(!json.getTimestamp("missing").isValid());

    // An unknown day name and a text cut off right after the day number are both rejected.
    QDropboxJson bad(QStringLiteral("{\"a\":\"Xyz, 21 Aug 2010 22:31:20 +0000\",\"b\":\"Sat, 21\"}"));
    QVERIFY(!bad.getTimestamp("a").isValid());
    QVERIFY(!bad.getTimestamp("b").isValid());

    // What is written reads back, whatever the zone.
    QDropboxJson out;
    out.setTimestamp("when", expected);
    QCOMPARE(out.getTimestamp("when"), expected);
    // Only the text before the zone part is checked here.
    QVERIFY(out.getString("when").startsWith(QLatin1String("Sat, 21 Aug 2010 22:31:20 ")));
    // A single-digit day and hour check that padded fields read back correctly.
    const QDateTime early(QDate(2011, 1, 3), QTime(1, 2, 3), Qt::LocalTime);
    out.setTimestamp("when", early);
    QCOMPARE(out.getTimestamp("when"), early);
}

void TestDropboxJson::dayAndMonthNames()
{
    // Day 6 is Sat and 0 is out of range; month 8 is Aug and 13 is out of range.
    QCOMPARE(QDropboxJson::translateDay(0), QStringLiteral("<unknown>"));
    QCOMPARE(QDropboxJson::translateDay(6), QStringLiteral("Sat"));
    QCOMPARE(QDropboxJson::translateMonth(13), QStringLiteral("<unknown>"));
    QCOMPARE(QDropboxJson::translateMonth(8), QStringLiteral("Aug"));
    // The name overloads check a name and return it unchanged. Matching is case-sensitive, so the
    // lowercase sat is unknown.
    QCOMPARE(QDropboxJson::translateDay(QStringLiteral("sat")), QStringLiteral("<unknown>"));
    QCOMPARE(QDropboxJson::translateMonth(QStringLiteral("Dec")), QStringLiteral("Dec"));
}

void TestDropboxJson::writeBackAndCompare()
{
    QDropboxJson json(QStringLiteral("{\"b\":\"x\",\"a\":1,\"c\":{\"z\":true,\"y\":[1,2]},\"d\":{}}"));
    QVERIFY(json.isValid());
    // Writing back sorts the keys, puts ", " between members and ": " after each key, but keeps
    // arrays exactly as read and an empty object as {}.
    QCOMPARE(json.strContent(),
             QStringLiteral("{\"a\": 1, \"b\": \"x\", \"c\": {\"y\": [1,2], \"z\": true}, \"d\": {}}"));

    QDropboxJson reordered(QStringLiteral("{\"d\":{},\"c\":{\"y\":[1,2],\"z\":true},\"a\":1,\"b\":\"x\"}"));
    // compare gives 0 for equal content whatever the key order, and 1 for any difference.
    QCOMPARE(json.compare(reordered), 0);
    QDropboxJson reread(json.strContent());
    QCOMPARE(json.compare(reread), 0);

    QDropboxJson otherText(QStringLiteral("{\"d\":{},\"c\":{\"y\":[1,2],\"z\":true},\"a\":1,\"b\":\"X\"}"));
    QDropboxJson otherNested(
        QStringLiteral("{\"d\":{},\"c\":{\"y\":[1,2],\"z\":false},\"a\":1,\"b\":\"x\"}"));
    QDropboxJson otherType(
        QStringLiteral("{\"d\":{},\"c\":{\"y\":[1,2],\"z\":true},\"a\":\"1\",\"b\":\"x\"}"));
    QDropboxJson fewer(QStringLiteral("{\"a\":1}"));
    // Each of these differs from json in one way: the case of a string, a nested boolean, a number
    // written as text, or missing keys.
    QCOMPARE(json.compare(otherText), 1);
    QCOMPARE(json.compare(otherNested), 1);
    QCOMPARE(json.compare(otherType), 1);
    QCOMPARE(json.compare(fewer), 1);
}

void TestDropboxJson::setters()
{
    QDropboxJson json;
    json.setString("s", QStringLiteral("say \"hi\"\n"));
    json.setInt("n", -5);
    json.setUInt("u", 4000000000u);
    json.setDouble("f", 3.14159265);
    json.setBool("b", true);
    QCOMPARE(json.type("s"), 1);
    QCOMPARE(json.type("n"), 0);
    QCOMPARE(json.type("u"), 6);
    QCOMPARE(json.type("f"), 4);
    QCOMPARE(json.type("b"), 5);
    // Fractions are stored to six significant digits, so 3.14159265 reads back as 3.14159.
    QCOMPARE(json.getDouble("f"), 3.14159);
    QCOMPARE(json.getUInt("u"), quint64(4000000000u));

    // Set strings come out as valid JSON text.
    QDropboxJson reread(json.strContent());
    QVERIFY(reread.isValid());
    QCOMPARE(reread.compare(json), 0);
    // setString escapes the quote and the newline, and getString returns the escaped form.
    QCOMPARE(reread.getString("s"), QStringLiteral("say \\\"hi\\\"\\n"));

    // An existing key keeps its type character.
    json.setInt("b", 0);
    QCOMPARE(json.type("b"), 5);
    QCOMPARE(json.getBool("b"), true);

    QDropboxJson inner(QStringLiteral("{\"k\":1}"));
    json.setJson("j", inner);
    json.setJson("n", inner);
    // Unlike the text setters, setJson changes the type of an existing key, here from integer to
    // object.
    QCOMPARE(json.type("n"), 2);
    QCOMPARE(json.getJson("j")->compare(inner), 0);
    // The nested object is a copy: its pointer differs from inner, and a change to inner shows
    // only after setJson is called again.
    QVERIFY(json.getJson("j") != &inner);
    inner.setInt("k", 2);
    json.setJson("j", inner);
    QCOMPARE(json.getJson("j")->getInt("k"), qint64(2));
    // A text setter replaces a nested object as a whole.
    json.setBool("j", false);
    QCOMPARE(json.type("j"), 5);
    QVERIFY(json.getJson("j") == nullptr);

    // clear empties the content, so it writes back as an empty string.
    json.clear();
    QCOMPARE(json.strContent(), QString());
}

void TestDropboxJson::copies()
{
    QObject owner;
    QDropboxJson empty(&owner);
    // A copy takes over the parent as well as the content.
    QDropboxJson emptyCopy(empty);
    QVERIFY(!emptyCopy.isValid());
    QCOMPARE(emptyCopy.parent(), &owner);

    QDropboxJson full(sample, &owner);
    QDropboxJson copy(full);
    QVERIFY(copy.isValid());
    QCOMPARE(copy.compare(full), 0);

    QDropboxJson assigned(QStringLiteral("{\"old\":1}"));
    assigned = full;
    QCOMPARE(assigned.compare(full), 0);
    QVERIFY(!assigned.hasKey("old"));
    // Self-assignment leaves the content as it was.
    assigned = assigned;
    QCOMPARE(assigned.compare(full), 0);
}

void TestDropboxJson::truncatedInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A nested object must be closed, and a brace inside one of its strings does not close it.
    QTest::newRow("nested object last") << "{\"a\":{\"b\":1}}" << true;
    QTest::newRow("nested object unclosed") << "{\"a\":{\"b\":{\"c\":1}" << false;
    QTest::newRow("brace in nested string") << "{\"a\":{\"b\":\"}\"}}" << true;
    QTest::newRow("nested key without value") << "{\"a\":{\"b\":}}" << false;
    QTest::newRow("array unclosed") << "{\"a\":[1,2}" << false;
    QTest::newRow("string unclosed") << "{\"a\":\"open}" << false;
    QTest::newRow("key only") << "{\"a\"}" << false;
}

void TestDropboxJson::truncatedInput()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(QDropboxJson(text).isValid(), valid);
}

void TestDropboxJson::everyCut()
{
    // Every cut of a real answer, closed with a brace, stays within the text and
    // whatever it reads as valid writes back to the same object.
    for (int cut = 1; cut < sample.size(); ++cut) {
        // A cut of 1 gives "{}", which is valid but empty and is skipped below; later cuts end in
        // the middle of a key or value and must not be read past the text.
        QDropboxJson json(sample.left(cut) + QLatin1Char('}'));
        // Empty content is skipped, because re-reading an empty text is invalid and could not be
        // compared.
        if (json.isValid() && !json.strContent().isEmpty())
            QVERIFY2(QDropboxJson(json.strContent()).compare(json) == 0, qPrintable(sample.left(cut)));
    }
}

void TestDropboxJson::deepNesting_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a service answer's depth") << 8 << true;
    QTest::newRow("deeper than any answer") << 200000 << false;
}

void TestDropboxJson::deepNesting()
{
    // Objects inside objects as deep as a hostile server likes: read without running out of
    // stack, and the ones nested too deep make the text invalid.
    QFETCH(int, levels);
    QFETCH(bool, valid);
    // A levels value of 2 gives {"a":{"a":1}}: the same number of openings and closings around a
    // single 1.
    const QString text = QStringLiteral("{\"a\":").repeated(levels) + QStringLiteral("1") +
                         QStringLiteral("}").repeated(levels);
    QDropboxJson json(text);
    QCOMPARE(json.isValid(), valid);
    if (valid) {
        const QDropboxJson *inner = &json;
        // With levels objects there are levels-1 nested ones, so 8 levels take seven getJson steps
        // to reach the object holding a:1.
        for (int i = 1; i < levels; ++i) {
            inner = inner->getJson("a");
            QVERIFY(inner);
        }
        QCOMPARE(inner->getInt("a"), qint64(1));
    }
}

// Runs with a core application only, as nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestDropboxJson)
#include "tst_dropboxjson.moc"
