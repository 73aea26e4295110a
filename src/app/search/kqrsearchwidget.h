#pragma once

#include "app/search/searchindex.h"
#include "app/search/searchindexbuilder.h"
#include "app/search/searchindexfile.h"
#include "app/search/searchscan.h"
#include "ui_kqrsearchwidget.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <thread>

class KQRDocument;
class KQRSqlTableModel;
class QTreeWidgetItem;

// The full-text search panel of the dock "Volltextsuche": finds a text in every report of
// the open document and lists the reports and sections holding it.
class KQRSearchWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KQRSearchWidget(QWidget *parent = nullptr);
    ~KQRSearchWidget() override;

    int searchModel(KQRSqlTableModel *model);
    int search();
    bool searchMatch(const QVariant &value) const;
    bool searchMatchCompany(const QVariant &companyId);
    // Whether a text as shown holds the search text as the form's options say.
    bool matchText(const QString &text) const;
    // A value as the search compares it: flags as "Ja"/"Nein", dates and times in the short
    // format of the interface, everything else as text.
    static QString displayText(const QVariant &value);
    // Whether searches look up their reports in the index (on by default). Off, every report
    // is read, as a reference for what the index must find.
    void setIndexUsed(bool used);
    // A search reads the rows of this many reports at a time, so years of reports never sit in
    // memory at once.
    void setSearchBlock(int reports);
    // Threads making the index of a document file whose working copy holds just its rows; 0 makes
    // it in slices of the window's idle time alone.
    void setIndexThreads(int threads);
    bool indexThreadsWorking() const { return indexBuilder != nullptr; }
    bool indexMadeByThreads() const { return madeByThreads; }
    // A search of every report reads the document file on threads from this many reports on.
    void setScanFrom(int reports);
    // Whether the last search read the document file on threads.
    bool lastSearchScanned() const { return scanned; }
    const SearchIndex &searchIndex() const { return index; }

    Ui_KQRSearchWidgetClass ui;

signals:
    void entryClicked(int entry_id, QString searchText, bool caseSensitive, bool wholeWord);

public slots:
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);
    void slotDocumentSaved(KQRDocument *document);

private slots:
    void on_pushButtonSearch_clicked();
    void on_treeWidgetResult_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_treeWidgetResult_itemClicked(QTreeWidgetItem *item, int column);
    // A few milliseconds of making the index, between the window's other work.
    void buildIndexSlice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The sections of one report holding the text, under its item; null when none does.
    // fieldValue gives the report's fields as the report list gives them.
    QTreeWidgetItem *searchReport(const std::function<QVariant(const QString &)> &fieldValue);
    // A section's matching values in one report.
    int sectionSearch(int section, const std::function<QVariant(const QString &)> &fieldValue, int id);
    // How the reports found are listed, made once a search.
    const SearchScan::SharedLook &itemLook();
    // Every listed report searched, those as stored in the document file on threads; false
    // when the file cannot stand for the working copy (every report is read as before then).
    bool searchScanned(KQRSqlTableModel *model, QList<QTreeWidgetItem *> *found);
    // Whether the report list holds just the stored reports in id order and has not read them
    // all yet: then a few reports are read from the file instead. *reports: how many there are.
    bool readsInIdOrder(KQRSqlTableModel *model, int *reports);
    // Searches the stored reports of ids (ascending) without the report list.
    QList<QTreeWidgetItem *> searchStored(KQRSqlTableModel *model, const QVector<int> &ids);
    // The next reports read together: the sub-table rows of those before are let go.
    void startBlock(const QSet<int> &reports);
    // One sub-table's matches for a report: through its models when the document built them
    // (pending edits count), else from rows read once for all reports.
    int subTableMatches(int subTable, int entryId);
    void prepareSearch();
    // Takes the results out of the tree; disposeResults() deletes them on a thread of its own: a
    // text in years of reports lists tens of thousands of items, which a search need not wait for.
    void clearResults();
    void disposeResults();
    // Waits for the results deleted before, and lets go of the looks they shared.
    void finishDisposal();
    void loadCompanies();
    // Column of a report field, looked up once per search.
    int reportColumn(KQRSqlTableModel *model, const QString &field);
    void loadSubTable(int subTable);
    // A stored value of a column of that type as the search compares it.
    QString storedText(const QVariant &stored, QVariant::Type type);
    QString shownText(const QVariant &value);
    // The index made whole, or made again when the formats of dates and times changed; false
    // when it could not be made (every report is read then).
    bool ensureIndex();
    // What the indexed texts depend on besides the data.
    QString indexKey() const;
    // Starts the index: notes changes from now on, and learns whether the document file holds
    // what the working copy holds (then a kept index of it may be taken).
    bool beginIndex();
    // The kept index of the document file instead of making it; false when there is none fit.
    bool loadIndex();
    // Waits for the kept index read since the open; what was read is let go unless take.
    void finishKeptReading(bool take);
    // Keeps the whole index for the document file it describes.
    void keepIndex();
    // The identity of the document file when the working copy holds just its rows.
    bool fileIdentity(SearchIndexFile::Identity *identity) const;
    // Changed reports beyond this are read at every search: the index is made anew instead.
    int changedBound() const;
    // The reports stored in the working copy; -1 when they cannot be counted.
    int storedReports() const;
    // Makes the index on for about budgetNs nanoseconds (to its end when negative); false when
    // it could not be made.
    bool continueIndex(qint64 budgetNs);
    // The reports to read: the index's candidates, the changed ones and those with edits not
    // yet written; false when every report must be read.
    bool reportsToRead(KQRSqlTableModel *model, int rows, QSet<int> *reports);
    // The companies whose names hold the text.
    QSet<int> matchingCompanies();
    // Adds the reports read as the list holds them, not as a file or an index tells: changed
    // since the index was begun, with section models built, or with edits pending. False when
    // the changes cannot be read.
    bool changedReports(KQRSqlTableModel *model, QSet<int> *reports);
    // Hands the index the values of up to count reports after the last one read; *end when no
    // report follows them.
    bool readIndexPiece(int count, bool *end);
    // Threads make the index begun (true when they do, started now or before).
    bool startIndexThreads();
    // Waits for the threads and takes their index; false when they could not make it (the index
    // is then made in slices).
    bool takeIndexThreads();
    void stopIndexThreads();

    KQRDocument *document = nullptr;
    // Per search: the whole-word pattern, company answers, and sub-table rows by report id.
    SearchMatcher matcher;
    bool matcherSet = false;
    QHash<int, bool> companyMatches;
    QHash<int, int> company1Rows;
    QHash<int, int> company2Rows;
    // Matching values per report of each sub-table, counted as its rows are read.
    QVector<QHash<int, int>> subTableCounts;
    // Dates and times as shown, by stored text and by value, for the search under way.
    QHash<QString, QString> storedShown;
    QHash<qint64, QString> shownTexts;
    QVector<bool> subTableLoaded;
    bool companiesLoaded = false;
    QHash<QString, int> reportColumns;
    SearchScan::SharedLook look;
    SearchIndex index;
    bool indexUsed = true;
    int searchBlock = 500;
    int scanFrom;
    bool scanned = false;
    // While the index is made: what it reads, the reader of the slices, whether it read any
    // report yet, and what one report costs to read.
    QTimer indexTimer;
    SearchIndexSource indexSource;
    std::unique_ptr<SearchIndexReader> indexReader;
    bool indexPieceRead = false;
    qint64 nsPerIndexedReport = 0;
    // The threads making the index, and the number of the last ones started (an answer of
    // threads stopped since is not taken).
    std::unique_ptr<SearchIndexBuilder> indexBuilder;
    int indexThreads = SearchIndexBuilder::defaultThreads();
    quint64 builderSerial = 0;
    bool threadsRefused = false;
    bool madeByThreads = false;
    // The document file the index describes (besides the changed reports), when known.
    SearchIndexFile::Identity indexBase;
    bool indexBaseKnown = false;
    bool keptIndexTried = false;
    // Reports whose rows are read for this search; empty with readAll.
    QSet<int> toRead;
    bool readAll = true;
    // The looks the items of the last search share, those of the results taken out of the tree
    // and those of the results being deleted: the last of each (and its icon) is let go on this
    // thread, never on the one deleting.
    QVector<SearchScan::SharedLook> resultLooks;
    QList<QTreeWidgetItem *> unusedResults;
    QVector<SearchScan::SharedLook> unusedLooks;
    QVector<SearchScan::SharedLook> disposedLooks;
    std::thread disposal;
    // The kept index of the document file, read on a thread of its own from the open on, and
    // whether it was whole; the file it was kept for.
    std::thread keptReading;
    SearchIndex::Kept keptRead;
    SearchIndexFile::Identity keptReadFor;
    bool keptReadWhole = false;
};
