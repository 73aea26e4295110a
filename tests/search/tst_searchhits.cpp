#include "app/search/kqrsearchwidget.h"
#include "app/search/searchindexbuilder.h"
#include "app/search/searchindexfile.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backgroundread.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"
#include "searchresults.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

// The search finds on a realistic diary exactly what the program found before its reports were
// looked up in an index: the hits below were recorded once from the search that read every
// report (WERKOLOG_RECORD_SEARCH_HITS=<file> writes them again). The index is made in slices of
// the window's idle time; changes made meanwhile are found, and a document closed meanwhile
// leaves nothing behind.
class tst_SearchHits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameHitsAsTheSearchThatReadEveryReport_data();
    void sameHitsAsTheSearchThatReadEveryReport();
    void changesAfterTheIndexAreFound();
    void reportsNotYetListedAreFoundAsListed_data();
    void reportsNotYetListedAreFoundAsListed();
    void changesWhileTheIndexIsMadeAreFound_data();
    void changesWhileTheIndexIsMadeAreFound();
    void anotherDocumentOpenedWhileTheIndexIsMade();
    void otherDateFormatsWhileTheIndexIsMade();
    void keptIndexIsTakenAtTheNextOpen();
    void keptIndexInDoubtIsNotTaken_data();
    void keptIndexInDoubtIsNotTaken();
    void threadsMakeTheIndexTheSlicesMake();
    void searchWhileTheThreadsWorkWaitsForThem();
    void saveOrCloseWhileTheThreadsWork_data();
    void saveOrCloseWhileTheThreadsWork();
    void diaryFileChangedUnderTheThreads();
    void threadsRefuseAFileChangedWhileRead();
    void threadsRestWhileASearchReads();
    void storedReportsSearchedOnThreads();

private:
    // Opens a diary file as the program does (a working copy, the panel following the document).
    void openFile(const QString &path);
    // The window idle until the index is whole (made or taken).
    void idleUntilIndexed();
    void openDiary(int reports);
    void closeDiary();
    QStringList run(const QString &text, bool caseSensitive, bool wholeWord);
    // The index's hits against those of the search that reads every report; empty when equal
    // and expectedReports (when not -1) reports were found.
    QString differs(const QString &text, bool wholeWord, int expectedReports);
    // One slice of making the index, as the window's idle time runs it.
    void slice();
    // A diary file of that many reports, as a saved diary is.
    QString diaryFile(const QString &name, int reports, bool withIndexes = true);
    // A diary file for the index's threads alone, which read the reports' notices.
    struct BuilderInput {
        QString path;
        SearchIndexFile::Identity identity;
        SearchIndexSource source;
    };
    bool builderInput(const QString &name, int reports, BuilderInput *input, bool withIndexes = true);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<KQRSearchWidget> widget;
    int round = 0;
};

namespace
{
// More reports than the report list reads at first (255), and many times as many as one slice of
// the index makes (about thirty).
const int ManyReports = 300;

struct Query {
    const char *text;
    bool caseSensitive;
    bool wholeWord;
};

// Words of every kind the diary holds: common and rare ones, parts of words, phrases, numbers,
// dates and times as shown, company names, umlauts in both cases, marks and texts without a
// letter, a text that is a pattern.
const Query Queries[] = {
    {"beton", false, false},
    {"Beton", false, true},
    {"Beton", true, false},
    {"417", false, false},
    {"417", false, true},
    {"12.5", false, false},
    {"treppenhaus", false, false},
    {"Treppenhaus", false, true},
    {"TREPPENHAUS", true, false},
    {"S1 bis S4", false, false},
    {"B/3", false, false},
    {"C25/30", false, true},
    {"06.01.00", false, false},
    {"14:30", false, false},
    {"Keller", false, true},
    {"Zimmermann", false, false},
    {"statik", false, false},
    {"FRÜHSTÜCKSPAUSE", false, false},
    {"Frühstückspause", true, true},
    {"m³", false, true},
    {"Probekörper", false, false},
    {"nachgebessert. Die", false, false},
    {"ab", false, false},
    {".", false, true},
    {"(a+)+", false, true},
    {"Zement", false, false},
    {"kolonne 3", false, false},
};
// The words and companies of kept index bytes, each with its report list as kept.
QMap<QString, QByteArray> keptLists(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    const auto chunk = [&in] {
        quint32 size = 0;
        in >> size;
        QByteArray part(int(size), Qt::Uninitialized);
        in.readRawData(part.data(), int(size));
        return part;
    };
    QMap<QString, QByteArray> lists;
    chunk();
    quint32 count = 0;
    quint32 last = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        const QString word = QString::fromUtf8(chunk());
        in >> last;
        lists.insert(QStringLiteral("word %1 last %2").arg(word).arg(last), chunk());
    }
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint32 company = 0;
        in >> company >> last;
        lists.insert(QStringLiteral("company %1 last %2").arg(company).arg(last), chunk());
    }
    return in.status() == QDataStream::Ok ? lists : QMap<QString, QByteArray>();
}

// A text written into a diary file by SQLite itself, as another program would.
bool writtenByAnotherProgram(const QString &file, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        plain.setDatabaseName(file);
        ok = plain.open() && QSqlQuery(plain).exec(statement);
        plain.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok;
}
} // namespace

void tst_SearchHits::initTestCase()
{
    env = std::make_unique<TestEnv>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_SearchHits::init()
{
    openDiary(120);
}

void tst_SearchHits::openDiary(int reports)
{
    prompter = std::make_unique<ScriptedPrompter>();
    RealisticDiary::Shape shape;
    shape.reports = reports;
    const QString path = env->file(QStringLiteral("treffer%1.wl2.workingcopy").arg(++round));
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->attachConnection(path));
    if (!widget)
        widget = std::make_unique<KQRSearchWidget>();
    widget->slotDocumentOpened(doc.get());
}

void tst_SearchHits::closeDiary()
{
    if (widget && doc)
        widget->slotDocumentClosed(doc.get());
    if (doc)
        doc->detachConnection();
    doc.reset();
}

void tst_SearchHits::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    closeDiary();
    widget.reset();
    prompter.reset();
}

void tst_SearchHits::slice()
{
    QVERIFY(QMetaObject::invokeMethod(widget.get(), "buildIndexSlice", Qt::DirectConnection));
}

QStringList tst_SearchHits::run(const QString &text, bool caseSensitive, bool wholeWord)
{
    return searchResults(widget.get(), text, caseSensitive, wholeWord);
}

void tst_SearchHits::sameHitsAsTheSearchThatReadEveryReport_data()
{
    QTest::addColumn<bool>("indexUsed");
    QTest::addColumn<int>("block");
    QTest::newRow("index") << true << 500;
    QTest::newRow("index, rows of 7 reports at a time") << true << 7;
    QTest::newRow("every report, rows of 7 reports at a time") << false << 7;
}

void tst_SearchHits::sameHitsAsTheSearchThatReadEveryReport()
{
    QFETCH(bool, indexUsed);
    QFETCH(int, block);
    widget->setIndexUsed(indexUsed);
    widget->setSearchBlock(block);
    QString found;
    for (const Query &q : Queries) {
        found += QStringLiteral("# %1 | case %2 | word %3\n")
                     .arg(QString::fromUtf8(q.text))
                     .arg(q.caseSensitive)
                     .arg(q.wholeWord);
        for (const QString &line : run(QString::fromUtf8(q.text), q.caseSensitive, q.wholeWord))
            found += line + QLatin1Char('\n');
    }
    const QString record = qEnvironmentVariable("WERKOLOG_RECORD_SEARCH_HITS");
    if (!record.isEmpty()) {
        QFile out(record);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(found.toUtf8());
        QSKIP("hits recorded");
    }
    QFile recorded(qEnvironmentVariable("WERKOLOG_SOURCE_DIR") +
                   QStringLiteral("/tests/data/search/realistic-hits.txt"));
    QVERIFY2(recorded.open(QIODevice::ReadOnly), qPrintable(recorded.fileName()));
    const QStringList expected = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = found.split(QLatin1Char('\n'));
    // The first difference, with the query it belongs to.
    QString query;
    for (int i = 0; i < qMax(expected.size(), actual.size()); ++i) {
        if (expected.value(i).startsWith(QLatin1Char('#')))
            query = expected.value(i);
        QVERIFY2(expected.value(i) == actual.value(i),
                 qPrintable(QStringLiteral("%1, line %2: expected \"%3\", found \"%4\"")
                                .arg(query)
                                .arg(i + 1)
                                .arg(expected.value(i), actual.value(i))));
    }
    QCOMPARE(widget->searchIndex().isBuilt(), indexUsed);
}

QString tst_SearchHits::differs(const QString &text, bool wholeWord, int expectedReports)
{
    const QStringList indexed = run(text, false, wholeWord);
    widget->setIndexUsed(false);
    const QStringList everyReport = run(text, false, wholeWord);
    widget->setIndexUsed(true);
    if (indexed != everyReport)
        return QStringLiteral("%1: index found\n%2\nevery report\n%3")
            .arg(text, indexed.join('\n'), everyReport.join('\n'));
    const int reports = indexed.filter(QRegularExpression(QStringLiteral("^Bericht"))).size();
    if (expectedReports >= 0 && reports != expectedReports)
        return QStringLiteral("%1: %2 reports, not %3").arg(text).arg(reports).arg(expectedReports);
    return QString();
}

void tst_SearchHits::changesAfterTheIndexAreFound()
{
    // The first search makes the index; every later change must be found as the search that
    // reads every report finds it.
    QVERIFY(run(QStringLiteral("Kalkausblühung"), false, false).isEmpty());
    QVERIFY(widget->searchIndex().isBuilt());
    QString difference;

    // Written through the section model of a report, still pending.
    KQRSqlTableModel *dfcy = doc->modelEntryDfcy(7);
    QVERIFY(dfcy->rowCount() > 0);
    QVERIFY(dfcy->setData(0, QStringLiteral("description"), QStringLiteral("Kalkausblühung am Sockel")));
    difference = differs(QStringLiteral("Kalkausblühung"), false, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Written to the file by another path, the models of the report never built.
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral(
                    "UPDATE entry_task SET description = 'Kalkausblühung prüfen' WHERE entry_id = 40")));
    difference = differs(QStringLiteral("Kalkausblühung"), false, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A report's own text, pending in the model of all reports.
    KQRSqlTableModel *all = doc->modelEntryAll();
    QVERIFY(
        all->setData(all->rowById(55), QStringLiteral("notice"), QStringLiteral("Kalkausblühung abgedeckt")));
    difference = differs(QStringLiteral("Kalkausblühung"), true, 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A company renamed: every row naming it is found under its new name.
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE company SET company = 'Kalkwerk Süd' WHERE id = 25")));
    doc->modelCompany2()->select();
    QVERIFY(run(QStringLiteral("Kalkwerk"), false, false).size() > 10);
    difference = differs(QStringLiteral("Kalkwerk"), false, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A removed report is gone from the hits.
    QVERIFY(doc->removeEntryAll(all->rowById(40)));
    difference = differs(QStringLiteral("Kalkausblühung"), false, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A new report, written.
    const int row = doc->appendEntry();
    QVERIFY(row >= 0);
    QVERIFY(all->setData(row, QStringLiteral("progress"), QStringLiteral("Kalkausblühung entfernt")));
    QVERIFY(all->submitAll());
    difference = differs(QStringLiteral("Kalkausblühung"), false, 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::reportsNotYetListedAreFoundAsListed_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("list as opened") << "opened";
    QTest::newRow("list by number, last first") << "sorted";
    QTest::newRow("an edit of a listed report pending") << "pending";
}

void tst_SearchHits::reportsNotYetListedAreFoundAsListed()
{
    // More reports than the list reads at first: a few candidates are read without it, and
    // found and ordered as the search that reads every listed report finds them.
    QFETCH(QString, list);
    closeDiary();
    openDiary(ManyReports);
    KQRSqlTableModel *all = doc->modelEntryAll();
    QVERIFY(all->canFetchMore(QModelIndex()));
    if (list == QLatin1String("sorted")) {
        all->setSort(all->fieldIndex(QStringLiteral("number")), Qt::DescendingOrder);
        QVERIFY(all->select());
    } else if (list == QLatin1String("pending")) {
        QVERIFY(all->setData(3, QStringLiteral("notice"), QStringLiteral("Kalkausblühung am Sockel")));
    }
    // Written by another path to a report the list has not read.
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET progress = 'Kalkausblühung' WHERE id = 290")));
    QVector<Query> queries{{"Kalkausblühung", false, false}};
    queries += QVector<Query>(std::begin(Queries), std::end(Queries));
    QVector<QStringList> indexed;
    for (const Query &q : qAsConst(queries)) {
        indexed << run(QString::fromUtf8(q.text), q.caseSensitive, q.wholeWord);
        // A common text reads every report, and the list with them.
        if (indexed.size() == 1)
            QCOMPARE(all->canFetchMore(QModelIndex()), list == QLatin1String("opened"));
    }
    QCOMPARE(indexed.first().filter(QRegularExpression(QStringLiteral("^Bericht"))).size(),
             list == QLatin1String("pending") ? 2 : 1);
    widget->setIndexUsed(false);
    for (int i = 0; i < queries.size(); ++i) {
        const QStringList everyReport =
            run(QString::fromUtf8(queries.at(i).text), queries.at(i).caseSensitive, queries.at(i).wholeWord);
        QVERIFY2(indexed.at(i) == everyReport,
                 qPrintable(QStringLiteral("%1: index found\n%2\nevery report\n%3")
                                .arg(QString::fromUtf8(queries.at(i).text), indexed.at(i).join('\n'),
                                     everyReport.join('\n'))));
    }
}

void tst_SearchHits::changesWhileTheIndexIsMadeAreFound_data()
{
    QTest::addColumn<bool>("idleUntilWhole");
    QTest::newRow("the search makes the rest") << false;
    QTest::newRow("the window idles until the index is whole") << true;
}

void tst_SearchHits::changesWhileTheIndexIsMadeAreFound()
{
    QFETCH(bool, idleUntilWhole);
    // Enough reports that one slice cannot make the whole index.
    closeDiary();
    openDiary(ManyReports);
    slice();
    QVERIFY(widget->searchIndex().isBuilding());
    QVERIFY(!widget->searchIndex().isBuilt());

    // Report ids ascend with the slices: report 3 is indexed by now, report 290 not yet.
    KQRSqlTableModel *all = doc->modelEntryAll();
    QVERIFY(
        all->setData(all->rowById(3), QStringLiteral("notice"), QStringLiteral("Kalkausblühung am Sockel")));
    QVERIFY(all->submitAll());
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral(
                    "UPDATE entry_task SET description = 'Kalkausblühung prüfen' WHERE entry_id = 290")));
    slice();
    KQRSqlTableModel *dfcy = doc->modelEntryDfcy(5);
    QVERIFY(dfcy->rowCount() > 0);
    QVERIFY(dfcy->setData(0, QStringLiteral("description"), QStringLiteral("Kalkausblühung, noch offen")));
    // A text that was in an indexed report and is gone.
    QVERIFY(
        QSqlQuery(KQRDocument::db).exec(QStringLiteral("UPDATE entry SET progress = 'Nichts' WHERE id = 1")));
    if (idleUntilWhole)
        idleUntilIndexed();
    else
        QVERIFY(!widget->searchIndex().isBuilt());

    QString difference = differs(QStringLiteral("Kalkausblühung"), false, 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(widget->searchIndex().isBuilt());
    difference = differs(QStringLiteral("Treppenhaus"), true, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::anotherDocumentOpenedWhileTheIndexIsMade()
{
    closeDiary();
    openDiary(ManyReports);
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id IN (2, 280)")));
    slice();
    QVERIFY(widget->searchIndex().isBuilding());

    // Closed mid-way, then the next diary: its index alone, made from its first report on.
    closeDiary();
    QVERIFY(!widget->searchIndex().isBuilding());
    openDiary(120);
    QVERIFY(
        QSqlQuery(KQRDocument::db)
            .exec(QStringLiteral("UPDATE entry_task SET description = 'Kalkausblühung' WHERE entry_id = 7")));
    idleUntilIndexed();
    const QStringList hits = run(QStringLiteral("Kalkausblühung"), false, false);
    QCOMPARE(hits.filter(QRegularExpression(QStringLiteral("^Bericht"))).size(), 1);
    QVERIFY2(hits.first().endsWith(QStringLiteral("#7")), qPrintable(hits.join('\n')));
    const QString difference = differs(QStringLiteral("Beton"), true, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::otherDateFormatsWhileTheIndexIsMade()
{
    closeDiary();
    openDiary(ManyReports);
    slice();
    QVERIFY(widget->searchIndex().isBuilding());
    // The reports indexed so far hold their dates as shown before: the index starts anew.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString date = QLocale().toString(QDate(2000, 1, 6), QLocale::ShortFormat);
    idleUntilIndexed();
    const QString difference = differs(date, false, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(!run(date, false, false).isEmpty());
}

bool tst_SearchHits::builderInput(const QString &name, int reports, BuilderInput *input, bool withIndexes)
{
    input->path = diaryFile(name, reports, withIndexes);
    input->source.reportFields = QStringList{QStringLiteral("notice")};
    input->source.reportTypes = {QVariant::String};
    return SearchIndexFile::identify(input->path, FileIdentity::of(input->path), &input->identity);
}

QString tst_SearchHits::diaryFile(const QString &name, int reports, bool withIndexes)
{
    RealisticDiary::Shape shape;
    shape.reports = reports;
    shape.withIndexes = withIndexes;
    const QString path = env->file(name);
    QString error;
    if (!RealisticDiary::copy(shape, path, &error))
        qWarning() << error;
    return path;
}

void tst_SearchHits::openFile(const QString &path)
{
    closeDiary();
    doc = std::make_unique<KQRDocument>();
    if (!widget)
        widget = std::make_unique<KQRSearchWidget>();
    connect(doc.get(), &KQRDocument::documentOpened, widget.get(), &KQRSearchWidget::slotDocumentOpened);
    connect(doc.get(), &KQRDocument::documentClosed, widget.get(), &KQRSearchWidget::slotDocumentClosed);
    QCOMPARE(doc->openDocument(path), 0);
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
}

void tst_SearchHits::idleUntilIndexed()
{
    QTRY_VERIFY_WITH_TIMEOUT(widget->searchIndex().isBuilt(), IndexHangMs);
}

void tst_SearchHits::keptIndexIsTakenAtTheNextOpen()
{
    closeDiary();
    RealisticDiary::Shape shape;
    shape.reports = ManyReports;
    const QString path = env->file(QStringLiteral("Behalten.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    openFile(path);
    idleUntilIndexed();
    // Kept once whole, in the cache, never beside the document.
    const QString kept = SearchIndexFile::fileName(path);
    QVERIFY(QFile::exists(kept));
    QCOMPARE(QFile(kept).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.idx")}).size(), 0);

    // A change saved, another only in the working copy when the diary is closed.
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id = 17")));
    QCOMPARE(doc->saveDocument(), 0);
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id = 290")));
    QVERIFY(doc->closeDocument());

    // Taken at once: one slice makes a tenth of these reports, and the threads' index comes
    // through the event loop.
    openFile(path);
    slice();
    QVERIFY(widget->searchIndex().isBuilt());
    QString difference = differs(QStringLiteral("Kalkausblühung"), false, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Changed after the open, before the panel's first search.
    QVERIFY(
        QSqlQuery(KQRDocument::db)
            .exec(QStringLiteral("UPDATE entry_task SET description = 'Kalkausblühung' WHERE entry_id = 5")));
    for (const Query &q : Queries) {
        difference = differs(QString::fromUtf8(q.text), q.wholeWord, -1);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    difference = differs(QStringLiteral("Kalkausblühung"), false, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::keptIndexInDoubtIsNotTaken_data()
{
    QTest::addColumn<QString>("doubt");
    QTest::newRow("the diary changed by another program, same size and time") << "changed";
    QTest::newRow("the kept file cut short") << "truncated";
    QTest::newRow("a byte of the kept file changed") << "garbled";
    QTest::newRow("bytes appended to the kept file") << "appended";
    QTest::newRow("a kept file of an earlier format") << "earlier";
    QTest::newRow("the kept file of another diary") << "other";
}

void tst_SearchHits::keptIndexInDoubtIsNotTaken()
{
    QFETCH(QString, doubt);
    closeDiary();
    RealisticDiary::Shape shape;
    shape.reports = ManyReports;
    const QString path = env->file(QStringLiteral("Zweifel-%1.wl2").arg(doubt));
    const QString other = env->file(QStringLiteral("Andere-%1.wl2").arg(doubt));
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    QVERIFY2(RealisticDiary::copy(shape, other, &error), qPrintable(error));
    openFile(path);
    idleUntilIndexed();
    QVERIFY(doc->closeDocument());
    const QString kept = SearchIndexFile::fileName(path);
    QVERIFY(QFile::exists(kept));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    file.close();

    // A text in place of another, written into the file by SQLite itself.
    const QString update = QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id = 250");
    if (doubt == QLatin1String("changed")) {
        // The file's time set back afterwards: only SQLite's own header tells.
        struct stat before {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QVERIFY(writtenByAnotherProgram(path, update));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QCOMPARE(QFileInfo(path).size(), qint64(before.st_size));
    } else if (doubt == QLatin1String("other")) {
        // The other diary's name points to this diary's kept index.
        QVERIFY(QFile::copy(kept, SearchIndexFile::fileName(other)));
        QVERIFY(writtenByAnotherProgram(other, update));
    } else {
        if (doubt == QLatin1String("truncated")) {
            bytes.chop(bytes.size() / 3);
        } else if (doubt == QLatin1String("appended")) {
            bytes += QByteArray(64, 'x');
        } else if (doubt == QLatin1String("earlier")) {
            // As the earlier format wrote it: its number after the marker, a SHA-256 sum at the end.
            bytes.chop(20);
            bytes[8] = 1;
            bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        } else {
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x10);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
    }

    openFile(doubt == QLatin1String("other") ? other : path);
    slice();
    // Made anew, and finds what is in the diary now.
    QVERIFY(!widget->searchIndex().isBuilt());
    const bool changed = doubt == QLatin1String("changed") || doubt == QLatin1String("other");
    QString difference = differs(QStringLiteral("Kalkausblühung"), false, changed ? 1 : 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = differs(QStringLiteral("Treppenhaus"), true, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::threadsMakeTheIndexTheSlicesMake()
{
    const QString path = diaryFile(QStringLiteral("Faeden.wl2"), 1000);
    openFile(path);
    QVERIFY(widget->indexThreadsWorking());
    idleUntilIndexed();
    QVERIFY(widget->indexMadeByThreads());
    const QByteArray threaded = widget->searchIndex().save({});
    QVector<QSet<int>> threadedCandidates;
    for (const Query &q : Queries) {
        QSet<int> reports;
        widget->searchIndex().candidates(QString::fromUtf8(q.text).toCaseFolded(), {25, 31}, &reports);
        threadedCandidates << reports;
    }
    QVERIFY(doc->closeDocument());

    // The same diary again, nothing kept, made in slices alone.
    QVERIFY(QFile::remove(SearchIndexFile::fileName(path)));
    widget->setIndexThreads(0);
    openFile(path);
    QVERIFY(!widget->indexThreadsWorking());
    idleUntilIndexed();
    QVERIFY(!widget->indexMadeByThreads());
    const QByteArray sliced = widget->searchIndex().save({});
    const QMap<QString, QByteArray> slicedLists = keptLists(sliced);
    QVERIFY(slicedLists.size() > 1000);
    QCOMPARE(threaded.size(), sliced.size());
    QVERIFY(keptLists(threaded) == slicedLists);
    for (int i = 0; i < threadedCandidates.size(); ++i) {
        QSet<int> reports;
        widget->searchIndex().candidates(QString::fromUtf8(Queries[i].text).toCaseFolded(), {25, 31},
                                         &reports);
        QVERIFY2(reports == threadedCandidates.at(i), Queries[i].text);
    }
}

void tst_SearchHits::searchWhileTheThreadsWorkWaitsForThem()
{
    openFile(diaryFile(QStringLiteral("Warten.wl2"), ManyReports));
    // Too few reports to be searched on threads of its own: the search takes the index's.
    widget->setScanFrom(ManyReports + 1);
    QVERIFY(widget->indexThreadsWorking());
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id IN (3, 298)")));
    // No event pass between: the search itself takes the threads' index.
    const QStringList hits = run(QStringLiteral("Kalkausblühung"), false, false);
    QVERIFY(widget->indexMadeByThreads());
    QVERIFY(!widget->indexThreadsWorking());
    QCOMPARE(hits.filter(QRegularExpression(QStringLiteral("^Bericht"))).size(), 2);
    for (const Query &q : Queries) {
        const QString difference = differs(QString::fromUtf8(q.text), q.wholeWord, -1);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void tst_SearchHits::saveOrCloseWhileTheThreadsWork_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("closed") << false;
}

void tst_SearchHits::saveOrCloseWhileTheThreadsWork()
{
    QFETCH(bool, save);
    const QString path = diaryFile(QStringLiteral("Unterbrochen-%1.wl2").arg(save), ManyReports);
    openFile(path);
    QVERIFY(widget->indexThreadsWorking());
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id = 17")));
    if (save) {
        QCOMPARE(doc->saveDocument(), 0);
        // Made of the saved file, which holds the change.
        idleUntilIndexed();
        QVERIFY(widget->indexMadeByThreads());
    } else {
        QVERIFY(doc->closeDocument());
        QVERIFY(!widget->indexThreadsWorking());
        QVERIFY(!widget->searchIndex().isBuilding());
        // Threads stopped on their way keep nothing. Threads through before the close (they are
        // quick on a small diary) kept the whole index of the file as it is: the one made anew.
        const QString kept = SearchIndexFile::fileName(path);
        const bool keptByThreads = QFile::exists(kept);
        openFile(path);
        if (keptByThreads) {
            slice();
            QVERIFY(widget->searchIndex().isBuilt());
            const QByteArray taken = widget->searchIndex().save({});
            QVERIFY(doc->closeDocument());
            QVERIFY(QFile::remove(kept));
            openFile(path);
            idleUntilIndexed();
            QVERIFY(keptLists(taken) == keptLists(widget->searchIndex().save({})));
        }
    }
    QString difference = differs(QStringLiteral("Kalkausblühung"), false, save ? 1 : 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = differs(QStringLiteral("Treppenhaus"), true, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::diaryFileChangedUnderTheThreads()
{
    const QString path = diaryFile(QStringLiteral("Geaendert.wl2"), ManyReports);
    openFile(path);
    QVERIFY(widget->indexThreadsWorking());
    // The working copy keeps what the diary held at the open; the index must describe it.
    QVERIFY(writtenByAnotherProgram(
        path, QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id IN (5, 200)")));
    idleUntilIndexed();
    // Unless the threads had read it all before the change.
    QString difference = differs(QStringLiteral("Kalkausblühung"), false, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = differs(QStringLiteral("Beton"), true, -1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SearchHits::threadsRefuseAFileChangedWhileRead()
{
    BuilderInput input;
    QVERIFY(builderInput(QStringLiteral("Gesperrt.wl2"), 120, &input));
    const QString &path = input.path;
    const SearchIndexFile::Identity &identity = input.identity;
    const SearchIndexSource &source = input.source;

    // "taken" or "refused", else what went wrong.
    const auto lockedWhileRead = [&](const QString &statement, bool stopFirst, SearchIndex *made) {
        QString answer = QStringLiteral("no lock");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            other.setDatabaseName(path);
            if (other.open() && QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
                SearchIndexBuilder builder(path, identity, source, QStringLiteral("key"), 3);
                if (!statement.isEmpty() && !QSqlQuery(other).exec(statement))
                    answer = QStringLiteral("not written");
                else if (builder.isDone())
                    answer = QStringLiteral("read under the lock");
                else if (stopFirst)
                    builder.stop();
                if (!QSqlQuery(other).exec(QStringLiteral("COMMIT")))
                    answer = QStringLiteral("not committed");
                else if (answer == QLatin1String("no lock"))
                    answer = builder.take(made) ? QStringLiteral("taken") : QStringLiteral("refused");
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
        return answer;
    };
    SearchIndex made;
    // The threads wait for the writer and take the file as it was.
    QCOMPARE(lockedWhileRead(QString(), false, &made), QStringLiteral("taken"));
    QVERIFY(made.isBuilt());
    QSet<int> reports;
    QVERIFY(made.candidates(QStringLiteral("beton"), {}, &reports));
    QVERIFY(!reports.isEmpty());
    // More than asked for, whether one word's reports tell it or all of them: every report is read.
    for (const QString &text : {QStringLiteral("beton"), QStringLiteral("eton"), QStringLiteral("beton c")}) {
        QSet<int> all;
        QVERIFY(made.candidates(text, {}, &all));
        for (const int most : {0, int(all.size()) - 1, int(all.size())}) {
            QSet<int> bounded;
            QCOMPARE(made.candidates(text, {}, &bounded, most), most == all.size());
            QCOMPARE(bounded, most == all.size() ? all : QSet<int>());
        }
    }
    // Stopped while they wait: at once, nothing made.
    QCOMPARE(lockedWhileRead(QString(), true, &made), QStringLiteral("refused"));
    // Written meanwhile: what they read is not of the file they were asked to read.
    QCOMPARE(lockedWhileRead(QStringLiteral("UPDATE entry SET notice = 'Kalkausblühung' WHERE id = 7"), false,
                             &made),
             QStringLiteral("refused"));
}

void tst_SearchHits::threadsRestWhileASearchReads()
{
    BuilderInput input;
    // Without the program's indexes every piece walks the whole section table: enough rows for
    // the threads to take many steps.
    QVERIFY(builderInput(QStringLiteral("Ruhe.wl2"), ManyReports, &input, false));
    const QString &path = input.path;
    const SearchIndexFile::Identity &identity = input.identity;
    input.source.rows.append(
        {QStringLiteral("SELECT entry_id, description FROM entry_progress WHERE 1"), -1, {QVariant::String}});
    const SearchIndexSource &source = input.source;

    // What the threads take for these notes with nobody waiting: the rest below is three times as
    // long, however busy the computer is.
    QElapsedTimer alone;
    alone.start();
    {
        SearchIndexBuilder first(path, identity, source, QStringLiteral("key"), 3);
        QTRY_VERIFY_WITH_TIMEOUT(first.isDone(), IndexHangMs);
    }
    const int restMs = int(3 * alone.elapsed());

    // The index's threads rest at their first step while the user waits for a search, and go on
    // once it is done; threads that rest stop when asked to, and make nothing.
    auto search = std::make_unique<BackgroundRead::Foreground>();
    SearchIndexBuilder builder(path, identity, source, QStringLiteral("key"), 3);
    SearchIndexBuilder stopped(path, identity, source, QStringLiteral("key"), 3);
    QTest::qWait(restMs);
    QVERIFY(!builder.isDone());
    QVERIFY(!stopped.isDone());
    stopped.stop();
    SearchIndex made;
    QVERIFY(!stopped.take(&made));
    search.reset();
    QTRY_VERIFY_WITH_TIMEOUT(builder.isDone(), IndexHangMs);
    QVERIFY(builder.take(&made));
    QSet<int> reports;
    QVERIFY(made.candidates(QStringLiteral("beton"), {}, &reports));
    QVERIFY(!reports.isEmpty());
}

void tst_SearchHits::storedReportsSearchedOnThreads()
{
    // A text in most reports reads the document file on threads for the reports stored as they
    // were copied, and the list's own rows for the others: hits equal to reading every report.
    closeDiary();
    const QString path = diaryFile(QStringLiteral("Haeufig.wl2"), ManyReports);
    // Texts that are no well-formed UTF-8 (a stray byte, an overlong form, a surrogate, beyond
    // U+10FFFF, cut short) read as the driver reads them.
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bytes"));
        plain.setDatabaseName(path);
        QVERIFY(plain.open());
        const char *const texts[] = {"C328206265746F6E",     "E08080206265746F6E", "EDA080204265746F6E",
                                     "6265746F6E20F4908080", "4265746F6E20E282",   "C3A46265746F6EC3"};
        int id = 260;
        for (const char *hex : texts)
            QVERIFY(QSqlQuery(plain).exec(
                QStringLiteral("UPDATE entry SET notice = CAST(X'%1' AS TEXT) WHERE id = %2")
                    .arg(hex)
                    .arg(id++)));
        plain.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bytes"));
    widget->setScanFrom(1);
    openFile(path);
    // Right after the open, while the index's threads still read the file, the search does not
    // wait for them.
    const bool indexing = widget->indexThreadsWorking();
    const QStringList early = run(QStringLiteral("beton"), false, false);
    QVERIFY(!indexing || widget->lastSearchScanned());
    widget->setIndexUsed(false);
    QCOMPARE(early, run(QStringLiteral("beton"), false, false));
    widget->setIndexUsed(true);
    idleUntilIndexed();
    const auto sameAsEveryReport = [this](const QString &step) {
        int scanned = 0;
        // Besides the usual texts, the replacement characters the bytes above stand for, and a
        // number of the whole-number columns.
        QVector<Query> queries(std::begin(Queries), std::end(Queries));
        queries << Query{"\xEF\xBF\xBD\xEF\xBF\xBD", false, false}
                << Query{"\xEF\xBF\xBD beton", false, false} << Query{"480", false, true};
        for (const Query &q : qAsConst(queries)) {
            const QString text = QString::fromUtf8(q.text);
            const QStringList threads = run(text, q.caseSensitive, q.wholeWord);
            scanned += widget->lastSearchScanned();
            widget->setIndexUsed(false);
            const QStringList everyReport = run(text, q.caseSensitive, q.wholeWord);
            widget->setIndexUsed(true);
            if (threads != everyReport)
                return QStringLiteral("%1, %2: threads found\n%3\nevery report\n%4")
                    .arg(step, text, threads.join('\n'), everyReport.join('\n'));
        }
        // The texts in most reports, and those without a word to look up.
        return scanned >= 5 ? QString()
                            : QStringLiteral("%1: only %2 searches on threads").arg(step).arg(scanned);
    };
    QString difference = sameAsEveryReport(QStringLiteral("as opened"));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Changes of every kind after the copy: pending in a section model, in the list, written
    // by another path, a company renamed, a report removed and one added.
    const QString marker = QStringLiteral("Beton Kalkausblühung");
    QVERIFY(doc->modelEntryDfcy(7)->rowCount() > 0);
    QVERIFY(doc->modelEntryDfcy(7)->setData(0, QStringLiteral("description"), marker));
    KQRSqlTableModel *all = doc->modelEntryAll();
    QVERIFY(all->setData(all->rowById(55), QStringLiteral("notice"), marker));
    QVERIFY(
        QSqlQuery(KQRDocument::db)
            .exec(QStringLiteral("UPDATE entry_task SET description = 'Beton Kalk' WHERE entry_id = 40")));
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec(QStringLiteral("UPDATE company SET company = 'Beton Süd' WHERE id = 25")));
    doc->modelCompany2()->select();
    QVERIFY(doc->removeEntryAll(all->rowById(41)));
    const int row = doc->appendEntry();
    QVERIFY(row >= 0);
    QVERIFY(all->setData(row, QStringLiteral("progress"), marker));
    difference = sameAsEveryReport(QStringLiteral("changed"));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Saved: the file stands for the working copy again.
    QCOMPARE(doc->saveDocument(), 0);
    difference = sameAsEveryReport(QStringLiteral("saved"));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Written by another program: the file no longer stands for the working copy.
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        plain.setDatabaseName(path);
        QVERIFY(plain.open());
        QVERIFY(QSqlQuery(plain).exec(
            QStringLiteral("UPDATE entry SET notice = 'Beton von aussen' WHERE id = 280")));
        plain.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    const QStringList hits = run(QStringLiteral("beton"), false, false);
    QVERIFY(!widget->lastSearchScanned());
    // What the other program wrote is in the file, not in the working copy being searched.
    QVERIFY(run(QStringLiteral("von aussen"), false, false).isEmpty());
    widget->setIndexUsed(false);
    QCOMPARE(hits, run(QStringLiteral("beton"), false, false));
    widget->setIndexUsed(true);
}

QTEST_MAIN(tst_SearchHits)
#include "tst_searchhits.moc"
