#include "app/search/kqrsearchwidget.h"
#include "app/search/searchindexfile.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"
#include "searchresults.h"
#include "testenv.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

// Every fast way of the search (the document file read on threads, the word index made by
// threads, in slices or kept from the last open, the reports read before the list has them)
// finds the same reports and section counts as the search that reads every report through the
// models. The diary is a realistic one, days with a date alone after it, and reports of our own
// after those holding values that are hard to show alike: umlauts composed and not, long and
// malformed texts, values stored as another type than their column's, flags, dates and times
// that are none. One locale compares every query; the others only those whose hits a locale's
// dates and digits can change.
class tst_SearchDiff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void fastPathsFindWhatEveryReportFinds_data();
    void fastPathsFindWhatEveryReportFinds();

private:
    struct Query {
        QString text;
        bool caseSensitive;
        bool wholeWord;
    };
    void open(const QString &path, int indexThreads);
    void close();
    QStringList run(const Query &q);
    QVector<Query> queries() const;
    // Those of the queries whose hits depend on the locale.
    QVector<Query> changedByLocale(const QVector<Query> &all) const;
    // Empty when every query found the same in both; else the queries that did not.
    static QString differences(const QString &path, const QVector<Query> &queries,
                               const QVector<QStringList> &fast, const QVector<QStringList> &every);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<KQRSearchWidget> widget;
    QString diary;
    QStringList texts;     // the diary's own texts, to draw queries from
    QStringList companies; // names of its companies
    QVector<QVariant> datesAndTimes; // the values of its date and time columns, as stored
    int copies = 0;
};

namespace
{
// The realistic reports, then days with a date alone up to more reports than the report list
// reads at first (255): the reports of our own come after those, so they are read before the
// list has them.
const int Realistic = 120;
const int Listed = 300;
const int Own = Listed + 1; // the first report of our own

struct TestLocale {
    const char *tag;
    QLocale locale;
};

// The first compares every query, the others the queries their formats can change.
const QVector<TestLocale> &testLocales()
{
    static const QVector<TestLocale> locales{
        {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
        // Digits beyond ASCII.
        {"fa_IR", QLocale(QLocale::Persian, QLocale::Iran)},
        // Quoted text in the short date.
        {"bg_BG", QLocale(QLocale::Bulgarian, QLocale::Bulgaria)},
        // Month names in the short date.
        {"C", QLocale::c()},
    };
    return locales;
}

// A small generator of our own, so every run draws the same queries.
class Draw
{
public:
    explicit Draw(quint64 seed) : state(seed) {}
    int below(int n)
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return int((z ^ (z >> 31)) % quint64(n));
    }

private:
    quint64 state;
};

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The values of a report of our own as SQL expressions, over plain defaults.
QString reportStatement(int id, const QHash<QString, QString> &values)
{
    const QStringList columns = RealisticDiary::reportColumns();
    const QHash<QString, QString> defaults{{"id", QString::number(id)},
                                           {"locked", "1"},
                                           {"number", literal(QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')))},
                                           {"inspection_date", "'2031-01-01'"},
                                           {"inspection_time_from", "'05:01:00'"},
                                           {"inspection_time_to", "'05:02:00'"},
                                           {"env_time", "'05:03:00'"},
                                           {"construction_material_sample", "0"},
                                           {"print_notice", "1"},
                                           {"print_telephone_notice", "1"},
                                           {"tests", "NULL"},
                                           {"interventions", "NULL"},
                                           {"special_incidents", "NULL"},
                                           {"notice", "NULL"}};
    QStringList shown;
    for (const QString &c : columns)
        shown << values.value(c, defaults.value(c, QStringLiteral("''")));
    return QStringLiteral("INSERT INTO entry (%1) VALUES (%2)").arg(columns.join(", "), shown.join(", "));
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}
} // namespace

void tst_SearchDiff::initTestCase()
{
    env = std::make_unique<TestEnv>();
    RealisticDiary::Shape shape;
    shape.reports = Realistic;
    diary = env->file(QStringLiteral("vorlage.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, diary, &error), qPrintable(error));

    const QString longText = QStringLiteral("Beton und Stahl ").repeated(3750) + QString(40000, QLatin1Char('x')) +
                             QStringLiteral(" Zielwort am Ende");
    QCOMPARE(longText.size(), 100017);
    const QString nfd = QStringLiteral("Mu\u0308ller hat die Gru\u0308nfla\u0308che gema\u0308ht");
    // Reports of our own, each with its rows; values are SQL expressions.
    struct Made {
        QHash<QString, QString> report;
        QStringList rows; // statements with %1 for the report id
    };
    const QVector<Made> own{
        // German letters in both cases, the capital sharp s.
        {{{"progress", literal("Die STRASSE wird gesperrt")},
          {"special_incidents", literal(QStringLiteral("Straße gesperrt, GROẞE Baugrube"))},
          {"notice", literal(QStringLiteral("Maßband und Fußweg, ÄÖÜ äöü"))}},
         {}},
        // Umlauts composed and not; word ends at punctuation, digits, underscores, apostrophes.
        {{{"progress", literal(nfd)},
          {"notice", literal(QStringLiteral("Müller Grünfläche"))},
          {"tests", literal(QStringLiteral("O'Brien's Bau-Firma_GmbH Beton2 2Beton Beton_ _Beton (Beton) Beton. "
                                           "ÄBeton Betonä Beton's"))}},
         {}},
        // Pattern characters, blanks, characters that fold into ASCII or out of it.
        {{{"progress", literal("(a+)+ [x] .* \\ C++ $^ ? {2}")},
          {"notice", literal("  Leerzeichen  ")},
          {"tests", literal(QStringLiteral("ſand und \u212A-Wert, ﬁnal, İstanbul, ΣΊΣΥΦΟΣ σίσυφος"))}},
         {}},
        // A hundred thousand characters.
        {{{"progress", literal(longText)}, {"tests", "''"}}, {}},
        // Bytes that are no UTF-8, characters SQLite replaces, a byte order mark, and blobs; in
        // the report and in its rows.
        {{{"progress", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex("Beton \xEF\xBF\xBF"))},
          {"special_incidents", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex("\xEF\xBF\xBEKiesel"))},
          {"notice", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex("\xEF\xBB\xBF" "Anfang"))},
          {"tests", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex("\xFF" "Beton\xC3"))},
          {"interventions", QStringLiteral("X'%1'").arg(hex(QByteArray("Beton\0Stahl", 11)))},
          {"env_weather1", QStringLiteral("X'%1'").arg(hex("Zementleim"))}},
         {QStringLiteral("INSERT INTO entry_concern (entry_id, description, company_id, pos) "
                         "VALUES (%1, CAST(X'%2' AS TEXT), NULL, 1)")
              .arg("%1", hex("Riss \xEF\xBF\xBF")),
          QStringLiteral("INSERT INTO entry_task (entry_id, type, description, company_id, pos) "
                         "VALUES (%1, 1, CAST(X'%2' AS TEXT), NULL, 1)")
              .arg("%1", hex("\xEF\xBB\xBF" "Anfang der Arbeiten"))}},
        // Flags as texts and numbers; numbers in text columns.
        {{{"construction_material_sample", "'ja'"}, {"env_temperature", "12.5"}, {"env_humidity", "-3"}}, {}},
        {{{"construction_material_sample", "'0'"}, {"env_temperature", "'12,5'"}}, {}},
        {{{"construction_material_sample", "'false'"}}, {}},
        {{{"construction_material_sample", "2.5"}}, {}},
        {{{"construction_material_sample", "X'00'"}, {"progress", literal("Ja, Nein")}}, {}},
        // A date in a time column before a report of that date; a date stored as a blob before
        // a report of that date.
        {{{"inspection_time_from", "'2031-05-17'"}, {"inspection_date", "'2031-02-02'"}}, {}},
        {{{"inspection_date", "'2031-05-17'"}}, {}},
        {{{"inspection_date", QStringLiteral("X'%1'").arg(hex("2031-06-18"))}}, {}},
        {{{"inspection_date", "'2031-06-18'"}}, {}},
        // Dates and times that are none.
        {{{"inspection_date", literal("kein Datum")},
          {"env_time", "'25:00:00'"},
          {"inspection_time_to", "1430"},
          {"inspection_time_from", "'7:5'"}},
         {}},
        {{{"inspection_date", "20310304"}, {"inspection_time_to", "'23:59:59'"}}, {}},
        // A time stored in a date column, and the same time as a time.
        {{},
         {"INSERT INTO entry_telephone_notice (entry_id, description, company_id, time, pos) "
          "VALUES (%1, 'Rückruf Statiker', NULL, '19:47:00', 1)",
          "INSERT INTO entry_scheduleddelivery (entry_id, deliverynumber, deliveryindex, deliverydate, "
          "company_id, comment, pos) VALUES (%1, '77', 'Q', '19:47:00', NULL, 'Plan Dach', 1)"}},
        // Companies by ids that are no company, none, and a company of id 0.
        {{},
         {"INSERT INTO entry_workforce (entry_id, company_id, comment, person_count, person_type, man_hours, "
          "pos) VALUES (%1, 0, 'Kolonne N', 3000000000, 'Helfer', 1e20, 1)",
          "INSERT INTO entry_attendee (entry_id, company_id, comment, pos) VALUES (%1, '', 'leer', 1)",
          "INSERT INTO entry_attendee (entry_id, company_id, comment, pos) VALUES (%1, NULL, 'ohne', 2)",
          "INSERT INTO entry_constructionmaterial (entry_id, material, quantity, unit, process, company_id, "
          "material_temperature, conditions, workflow, note, pos) "
          "VALUES (%1, 'Kies', NULL, NULL, 'gekippt', 'abc', 'warm', '', '', '', 1)",
          "INSERT INTO entry_equipment (entry_id, equipment, operating_zone, company_id, entry_time, exit_time, "
          "operating_time, downtime, downtime_reasons, comment, pos) "
          "VALUES (%1, 'Kran', '', NULL, NULL, '', 3000000000, -15, '', X'4B72616E', 1)"}},
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(diary);
        QVERIFY(db.open());
        QSqlQuery q(db);
        const auto exec = [&q](const QString &sql) {
            if (!q.exec(sql))
                qWarning() << sql.left(200) << q.lastError().text();
            return q.lastError().type() == QSqlError::NoError;
        };
        QVERIFY(exec("INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
                     "telephone, telefax, mobile, email, pos) VALUES (0, 2, 'Abbruch', '', 'Null', "
                     "'Nullwerk Abbruch GmbH', '', '', '', '', '', '', '', 99)"));
        // The days go on from the last realistic one, a day each.
        QVERIFY(exec("SELECT max(inspection_date) FROM entry") && q.next());
        const QDate last = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        QVERIFY(last.isValid());
        for (int id = Realistic + 1; id <= Listed; ++id)
            QVERIFY(exec(reportStatement(
                id, {{"inspection_date", literal(last.addDays(id - Realistic).toString(Qt::ISODate))},
                     {"inspection_time_from", "''"},
                     {"inspection_time_to", "''"},
                     {"env_time", "''"}})));
        for (int i = 0; i < own.size(); ++i) {
            QVERIFY(exec(reportStatement(Own + i, own.at(i).report)));
            for (const QString &row : own.at(i).rows)
                QVERIFY(exec(row.arg(Own + i)));
        }
        for (const QString &table : KQRDocumentSchema::idGeneratorTables())
            QVERIFY(exec(QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) "
                                        "SELECT '%1', IFNULL(MAX(id), 0) FROM %1")
                             .arg(table)));
        // The diary's own texts and companies, to draw queries from.
        QVERIFY(exec("SELECT progress FROM entry WHERE id <= 60 UNION ALL SELECT description FROM entry_progress "
                     "WHERE entry_id <= 40 UNION ALL SELECT material FROM entry_constructionmaterial WHERE "
                     "entry_id <= 20 UNION ALL SELECT comment FROM entry_workforce WHERE entry_id <= 5"));
        while (q.next())
            texts << q.value(0).toString();
        QVERIFY(exec("SELECT company, lastname, type FROM company WHERE id % 5 = 0"));
        while (q.next())
            companies << q.value(0).toString() << q.value(1).toString() << q.value(2).toString();
        companies.removeAll(QString());
        QVERIFY(exec("SELECT inspection_date FROM entry UNION SELECT inspection_time_from FROM entry UNION "
                     "SELECT inspection_time_to FROM entry UNION SELECT env_time FROM entry UNION "
                     "SELECT time FROM entry_telephone_notice UNION SELECT timefrom FROM "
                     "entry_constructionmeasure UNION SELECT timeto FROM entry_constructionmeasure UNION "
                     "SELECT deliverydate FROM entry_scheduleddelivery UNION SELECT entry_time FROM "
                     "entry_equipment UNION SELECT exit_time FROM entry_equipment"));
        while (q.next())
            datesAndTimes << q.value(0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QVERIFY(texts.size() > 100);
    QVERIFY(datesAndTimes.size() > Listed);
}

void tst_SearchDiff::cleanup()
{
    close();
    widget.reset();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_SearchDiff::open(const QString &path, int indexThreads)
{
    close();
    prompter = std::make_unique<ScriptedPrompter>();
    if (!widget)
        widget = std::make_unique<KQRSearchWidget>();
    widget->setIndexThreads(indexThreads);
    doc = std::make_unique<KQRDocument>();
    connect(doc.get(), &KQRDocument::documentOpened, widget.get(), &KQRSearchWidget::slotDocumentOpened);
    connect(doc.get(), &KQRDocument::documentClosed, widget.get(), &KQRSearchWidget::slotDocumentClosed);
    QCOMPARE(doc->openDocument(path), 0);
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
}

void tst_SearchDiff::close()
{
    if (doc) {
        doc->closeDocument();
        doc.reset();
    }
    prompter.reset();
}

QStringList tst_SearchDiff::run(const Query &q)
{
    return searchResults(widget.get(), q.text, q.caseSensitive, q.wholeWord);
}

QVector<tst_SearchDiff::Query> tst_SearchDiff::queries() const
{
    QVector<Query> list;
    const auto add = [&list](const QString &text, bool caseSensitive = false, bool wholeWord = false) {
        list.append({text, caseSensitive, wholeWord});
    };
    // German letters, the capital sharp s, umlauts composed and decomposed.
    for (const QString &text :
         {QStringLiteral("Straße"), QStringLiteral("STRASSE"), QStringLiteral("strasse"), QStringLiteral("ß"),
          QStringLiteral("ẞ"), QStringLiteral("GROẞE"), QStringLiteral("große"), QStringLiteral("Maß"),
          QStringLiteral("MASS"), QStringLiteral("Müller"), QStringLiteral("Mu\u0308ller"), QStringLiteral("u\u0308"),
          QStringLiteral("ü"), QStringLiteral("Ü"), QStringLiteral("ä"), QStringLiteral("Ä"), QStringLiteral("ö"),
          QStringLiteral("Ö"), QStringLiteral("Grünfläche"), QStringLiteral("Gru\u0308nfla\u0308che")}) {
        add(text);
        add(text, true);
        add(text, true, true);
    }
    // Whole words next to punctuation, digits, underscores, apostrophes and letters beyond ASCII.
    for (const QString &text :
         {QStringLiteral("Beton"), QStringLiteral("Beton2"), QStringLiteral("2Beton"), QStringLiteral("_Beton"),
          QStringLiteral("Beton_"), QStringLiteral("Brien"), QStringLiteral("O'Brien's"), QStringLiteral("Bau"),
          QStringLiteral("Firma_GmbH"), QStringLiteral("s"), QStringLiteral("Betonä"), QStringLiteral("ÄBeton"),
          QStringLiteral("Stahl"), QStringLiteral("Ende")}) {
        add(text, true, true);
        add(text);
    }
    // Pattern characters, blanks, one character, characters that fold.
    for (const QString &text :
         {QStringLiteral("(a+)+"), QStringLiteral(". *"), QStringLiteral("."), QStringLiteral("*"),
          QStringLiteral("("), QStringLiteral("["), QStringLiteral("\\"), QStringLiteral(".*"),
          QStringLiteral("C++"), QStringLiteral("$^"), QStringLiteral("  Leerzeichen  "),
          QStringLiteral(" Leerzeichen"), QStringLiteral("Leerzeichen "), QStringLiteral(" beton"),
          QStringLiteral("beton "), QStringLiteral("a"), QStringLiteral("7"), QStringLiteral("-"),
          QStringLiteral("sand"), QStringLiteral("k-wert"), QStringLiteral("fin"), QStringLiteral("ﬁ"),
          QStringLiteral("istanbul"), QStringLiteral("İstanbul"), QStringLiteral("σίσυφος"),
          QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("Zielwort"), QStringLiteral("xxxxxxxx"),
          QStringLiteral("Zielwort am Ende"), QStringLiteral("\uFFFD"), QStringLiteral("Beton \uFFFD"),
          QStringLiteral("\uFEFFAnfang"), QStringLiteral("Anfang"), QStringLiteral("Riss \uFFFD"), QStringLiteral("Kiesel"),
          QStringLiteral("Zementleim"), QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("ja"),
          QStringLiteral("Probekörper"), QStringLiteral("PROBEKÖRPER"), QStringLiteral("probe"),
          QStringLiteral("12.5"), QStringLiteral("12,5"), QStringLiteral("-3"), QStringLiteral("0"),
          QStringLiteral("3000000000"), QStringLiteral("-1294967296"), QStringLiteral("1e+20"),
          QStringLiteral("-15"), QStringLiteral("480"), QStringLiteral("2.5"), QStringLiteral("417"),
          QStringLiteral("Nullwerk"), QStringLiteral("Abbruch"), QStringLiteral("Kolonne 3"),
          QStringLiteral("kein Datum"), QStringLiteral("Kran"), QStringLiteral("warm")}) {
        add(text);
        add(text, true, true);
    }
    add(QStringLiteral("Nein"), false, true);
    // Dates and times as the window's locale shows them.
    const QLocale locale;
    for (const QDate &date : {QDate(2031, 5, 17), QDate(2031, 6, 18), QDate(2031, 1, 1), QDate(2031, 2, 2),
                              QDate(2000, 1, 6), QDate(2000, 3, 14), QDate(2000, 7, 31)}) {
        add(locale.toString(date, QLocale::ShortFormat));
        add(locale.toString(date, QLocale::ShortFormat), false, true);
    }
    for (const QTime &time : {QTime(19, 47), QTime(5, 1), QTime(23, 59), QTime(14, 30), QTime(7, 5)})
        add(locale.toString(time, QLocale::ShortFormat));
    add(QStringLiteral("25:00"));
    add(QStringLiteral("19:47"));
    // Companies by their names.
    for (int i = 0; i < companies.size(); i += 7)
        add(companies.at(i));
    // Parts and words of the diary's own texts, in their case, in other cases, as words.
    Draw draw(17);
    for (int i = 0; i < 40; ++i) {
        const QString &text = texts.at(draw.below(texts.size()));
        const int length = 2 + draw.below(12);
        const int from = draw.below(qMax(1, text.size() - length));
        const QString part = text.mid(from, length);
        switch (i % 4) {
        case 0:
            add(part);
            break;
        case 1:
            add(part.toUpper());
            break;
        case 2:
            add(part, true);
            break;
        default:
            add(part.toLower(), true);
        }
    }
    for (int i = 0; i < 30; ++i) {
        const QStringList words = texts.at(draw.below(texts.size()))
                                      .split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString word = words.at(draw.below(words.size()));
        add(word, true, true);
        add(i % 2 ? word.toUpper() : word);
    }
    return list;
}

QVector<tst_SearchDiff::Query> tst_SearchDiff::changedByLocale(const QVector<Query> &all) const
{
    // The diary's dates and times as any of the locales shows them, each value taken as a date and
    // as a time: a query found in none of them, and without a digit, finds the same in every locale.
    QStringList shown;
    const QLocale now;
    for (const TestLocale &each : testLocales()) {
        QLocale::setDefault(each.locale);
        for (const QVariant &value : datesAndTimes) {
            for (const QVariant::Type type : {QVariant::Date, QVariant::Time})
                shown << KQRSearchWidget::displayText(KQRSqlTableModel::typedValue(value, type));
        }
    }
    QLocale::setDefault(now);
    shown.removeDuplicates();
    QVector<Query> changed;
    for (const Query &q : all) {
        const SearchMatcher matcher(q.text, q.caseSensitive, q.wholeWord);
        if (std::any_of(q.text.cbegin(), q.text.cend(), [](QChar c) { return c.isDigit(); }) ||
            std::any_of(shown.cbegin(), shown.cend(),
                        [&](const QString &text) { return matcher.matches(text); }))
            changed << q;
    }
    return changed;
}

QString tst_SearchDiff::differences(const QString &path, const QVector<Query> &queries,
                                    const QVector<QStringList> &fast, const QVector<QStringList> &every)
{
    // Marks, format characters and the like written as their numbers, so the query can be told.
    const auto readable = [](const QString &text) {
        QString shown;
        for (const QChar c : text) {
            const bool plain = c.isPrint() && c.category() != QChar::Mark_NonSpacing &&
                               c.category() != QChar::Other_Format && c != QChar(0xFFFD);
            shown += plain ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        return shown;
    };
    QStringList found;
    for (int i = 0; i < queries.size(); ++i) {
        if (fast.at(i) == every.at(i))
            continue;
        const Query &q = queries.at(i);
        QStringList onlyFast, onlyEvery;
        for (const QString &line : fast.at(i))
            if (!every.at(i).contains(line))
                onlyFast << line.trimmed();
        for (const QString &line : every.at(i))
            if (!fast.at(i).contains(line))
                onlyEvery << line.trimmed();
        found << QStringLiteral("%1: \"%2\" (case %3, word %4): fast only [%5], every report only [%6]")
                     .arg(path, readable(q.text))
                     .arg(q.caseSensitive)
                     .arg(q.wholeWord)
                     .arg(onlyFast.join(QStringLiteral("; ")), onlyEvery.join(QStringLiteral("; ")));
    }
    // Each on a line of its own: a failure's message is cut short.
    for (const QString &line : qAsConst(found))
        qWarning().noquote() << QLocale().name() << line;
    return found.join(QLatin1Char('\n'));
}

void tst_SearchDiff::fastPathsFindWhatEveryReportFinds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("everyQuery");
    // CTest runs the locales as programs of their own, side by side (the locale named in
    // WERKOLOG_SEARCH_LOCALE; all without it).
    const QByteArray only = qgetenv("WERKOLOG_SEARCH_LOCALE");
    for (const TestLocale &each : testLocales()) {
        if (only.isEmpty() || only == each.tag)
            QTest::newRow(each.tag) << each.locale << (&each == &testLocales().first());
    }
}

void tst_SearchDiff::fastPathsFindWhatEveryReportFinds()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, everyQuery);
    QLocale::setDefault(locale);
    const QVector<Query> all = everyQuery ? queries() : changedByLocale(queries());
    QString failures;
    const auto copyOf = [this](QString *path) {
        *path = env->file(QStringLiteral("suche%1.wl2").arg(++copies));
        return QFile::copy(diary, *path);
    };

    // Right after the open, while the index's threads read the file, the search's own threads
    // read it too.
    QString path;
    QVERIFY(copyOf(&path));
    open(path, qMax(1, SearchIndexBuilder::defaultThreads()));
    QVERIFY(widget->indexThreadsWorking());
    {
        // Nothing of the diary is changed by the open: every report is read as stored.
        QSet<int> changed;
        QVERIFY(SearchIndex::changedReports(*KQRDocument::database(), &changed));
        QVERIFY2(changed.isEmpty(), qPrintable(QString::number(changed.size())));
    }
    widget->setScanFrom(1);
    QVector<QStringList> scanned;
    int notScanned = 0;
    for (const Query &q : all) {
        scanned << run(q);
        notScanned += !widget->lastSearchScanned();
    }
    QCOMPARE(notScanned, 0);
    QVERIFY(widget->indexThreadsWorking());
    widget->setIndexUsed(false);
    QVector<QStringList> every;
    for (const Query &q : all)
        every << run(q);
    widget->setIndexUsed(true);
    failures += differences(QStringLiteral("threads over the file"), all, scanned, every);

    // The index the threads made, every report listed; a text in most reports reads every report
    // as listed.
    widget->setScanFrom(std::numeric_limits<int>::max());
    QTRY_VERIFY_WITH_TIMEOUT(widget->searchIndex().isBuilt(), IndexHangMs);
    QVERIFY(widget->indexMadeByThreads());
    QVector<QStringList> byThreads;
    int narrowed = 0;
    for (const Query &q : all) {
        byThreads << run(q);
        QSet<int> candidates;
        narrowed +=
            widget->searchIndex().candidates(q.text.toCaseFolded(), {}, &candidates, (Listed + 30) / 4);
    }
    QVERIFY2(narrowed > all.size() / 3, qPrintable(QString::number(narrowed)));
    const QString difference = differences(QStringLiteral("index made by threads"), all, byThreads, every);
    failures += (failures.isEmpty() || difference.isEmpty() ? QString() : QStringLiteral("\n")) + difference;

    // The index made in slices of the connection, the reports read before the list has them.
    QString slicesPath;
    QVERIFY(copyOf(&slicesPath));
    open(slicesPath, 0);
    QVERIFY(doc->modelEntryAll()->canFetchMore(QModelIndex()));
    QVector<QStringList> bySlices;
    for (const Query &q : all)
        bySlices << run(q);
    QVERIFY(widget->searchIndex().isBuilt());
    QVERIFY(!widget->indexMadeByThreads());
    const QString slices = differences(QStringLiteral("index made in slices"), all, bySlices, every);
    failures += (failures.isEmpty() || slices.isEmpty() ? QString() : QStringLiteral("\n")) + slices;

    // The index kept at the first open, taken at the next; each search before the list is read
    // whole (the file opened anew whenever a search read it).
    QVector<QStringList> kept;
    open(path, 0);
    for (const Query &q : all) {
        if (!doc->modelEntryAll()->canFetchMore(QModelIndex()))
            open(path, 0);
        kept << run(q);
    }
    QVERIFY(widget->searchIndex().isBuilt());
    const QString keptDifference =
        differences(QStringLiteral("kept index, list not read"), all, kept, every);
    failures += (failures.isEmpty() || keptDifference.isEmpty() ? QString() : QStringLiteral("\n")) + keptDifference;
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("%1 differences, listed above").arg(failures.count(QLatin1Char('\n')) + 1)));
}

QTEST_MAIN(tst_SearchDiff)
#include "tst_searchdiff.moc"
