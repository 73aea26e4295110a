#include "app/search/kqrsearchwidget.h"

#include "app/search/searchscan.h"

#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/trackeddatabase.h"
#include "platform/busycursor.h"
#include "platform/keychords.h"
#include "platform/prompter.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QSqlQuery>
#include <QThread>
#include <QTime>
#include <QTreeWidgetItem>

#include <algorithm>
#include <limits>

namespace
{
using DocModel = KQRSqlTableModel *(KQRDocument::*)(int);

struct Column {
    const char *name;
    QVariant::Type type; // QVariant::Invalid: a company or person id
};

struct SubTable {
    DocModel model;
    const char *sqlTable;
    int type; // the row type within a shared table; -1 none
    QVector<Column> columns;
};

const QVariant::Type Company = QVariant::Invalid;
const QVariant::Type S = QVariant::String;

enum SubTableIndex {
    Acceptance,
    Attendee,
    Workforce,
    Obstruction,
    Dfcy,
    Delay,
    Concern,
    Auxiliary,
    Telephone,
    Measure,
    Directive,
    Material,
    Delivery,
    Equipment,
    SubTableCount
};

const QVector<SubTable> &subTables()
{
    static const QVector<SubTable> tables = {
        {&KQRDocument::modelEntryAcceptance,
         "entry_progress",
         3,
         {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryAttendee, "entry_attendee", -1, {{"company_id", Company}, {"comment", S}}},
        {&KQRDocument::modelEntryWorkforce,
         "entry_workforce",
         -1,
         {{"company_id", Company},
          {"comment", S},
          {"person_count", QVariant::Int},
          {"person_type", S},
          {"man_hours", QVariant::Double}}},
        {&KQRDocument::modelEntryObstruction,
         "entry_progress",
         2,
         {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryDfcy,
         "entry_progress",
         4,
         {{"roomname", S}, {"roombook_number", S}, {"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryDelay, "entry_progress", 1, {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryConcern, "entry_concern", -1, {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryAuxiliaryservice,
         "entry_task",
         2,
         {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryTelephoneNotice,
         "entry_telephone_notice",
         -1,
         {{"description", S}, {"company_id", Company}, {"time", QVariant::Time}}},
        {&KQRDocument::modelEntryConstructionmeasure,
         "entry_constructionmeasure",
         -1,
         {{"description", S},
          {"timefrom", QVariant::Time},
          {"timeto", QVariant::Time},
          {"company_id", Company}}},
        {&KQRDocument::modelEntryDirective, "entry_task", 1, {{"description", S}, {"company_id", Company}}},
        {&KQRDocument::modelEntryConstructionmaterial,
         "entry_constructionmaterial",
         -1,
         {{"material", S},
          {"quantity", QVariant::Double},
          {"unit", S},
          {"process", S},
          {"company_id", Company},
          {"material_temperature", QVariant::Int},
          {"conditions", S},
          {"workflow", S},
          {"note", S}}},
        {&KQRDocument::modelEntryScheduleddelivery,
         "entry_scheduleddelivery",
         -1,
         {{"deliverynumber", S},
          {"deliveryindex", S},
          {"deliverydate", QVariant::Date},
          {"company_id", Company},
          {"comment", S}}},
        {&KQRDocument::modelEntryEquipment,
         "entry_equipment",
         -1,
         {{"equipment", S},
          {"operating_zone", S},
          {"company_id", Company},
          {"entry_time", QVariant::Time},
          {"exit_time", QVariant::Time},
          {"operating_time", QVariant::Int},
          {"downtime", QVariant::Int},
          {"downtime_reasons", S},
          {"comment", S}}},
    };
    return tables;
}

// The rows of a sub-table: report id first, then the searched columns; ":type" bound where the
// table holds several kinds. Table and column names are the program's own constants.
QString subTableStatement(const SubTable &def)
{
    QStringList names;
    for (const Column &c : def.columns)
        names << QLatin1String(c.name);
    QString sql = QStringLiteral("SELECT entry_id, %1 FROM %2 WHERE 1")
                      .arg(names.join(QStringLiteral(", ")), QLatin1String(def.sqlTable));
    if (def.type >= 0)
        sql += QStringLiteral(" AND type = :type");
    return sql;
}

struct Section {
    const char *title;
    QStringList reportFields;
    QVector<int> subTables;
};

const Section Sections[] = {
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Bautenstand"),
     {"inspection_date", "inspection_time_from", "inspection_time_to", "env_time", "env_weather1",
      "env_weather2", "env_weather3", "env_temperature", "env_humidity", "progress", "special_incidents"},
     {Acceptance}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Anwesende"), {}, {Attendee, Workforce}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Störungen"),
     {"deficiencies"},
     {Obstruction, Dfcy, Delay, Concern}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Vermerke"), {"tests", "notice"}, {Auxiliary, Telephone}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Bauablauf"), {"interventions"}, {Measure, Directive}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Baustoffe"), {"construction_material_sample"}, {Material}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Planlieferung"), {}, {Delivery}},
    {QT_TRANSLATE_NOOP("KQRSearchWidget", "Geräte und Maschinen"), {}, {Equipment}},
};

const int SectionCount = int(sizeof(Sections) / sizeof(Sections[0]));

// The sub-tables in their own order, each with its section, and those sharing a table grouped.
const QVector<SearchScan::Table> &scanTables()
{
    static const QVector<SearchScan::Table> tables = [] {
        QVector<SearchScan::Table> list;
        for (int sub = 0; sub < SubTableCount; ++sub) {
            const SubTable &def = subTables().at(sub);
            int section = 0;
            while (!Sections[section].subTables.contains(sub))
                ++section;
            SearchScan::Table table{QLatin1String(def.sqlTable), def.type, section, {}};
            for (const Column &c : def.columns)
                table.columns.append({QLatin1String(c.name), c.type});
            list.append(table);
        }
        return list;
    }();
    return tables;
}

const QVector<SearchScan::Group> &scanGroups()
{
    static const QVector<SearchScan::Group> groups = SearchScan::groupsOf(scanTables());
    return groups;
}

// The index is made in slices of the window's idle time short enough not to be felt, each of
// pieces of reports read in one go.
const qint64 SliceNs = 8'000'000;
const qint64 PieceNs = 2'000'000;
// While a transaction is open its changes may still be undone, and the notes of them with it.
const int BusyRetryMs = 100;

// Reports from this many on are searched on threads over the document file; below, the threads'
// start costs more than reading the few reports as listed.
const int ScanFrom = 100;

// Made once: building an icon from a resource path looks the file up each time.
const QIcon &searchIcon()
{
    static const QIcon icon(QStringLiteral(":/KQRMainWindow/Resources/icon-einstellungen-suchen.png"));
    return icon;
}
} // namespace

KQRSearchWidget::KQRSearchWidget(QWidget *parent) : QWidget(parent), scanFrom(ScanFrom)
{
    ui.setupUi(this);
    indexTimer.setSingleShot(true);
    connect(&indexTimer, &QTimer::timeout, this, &KQRSearchWidget::buildIndexSlice);
    ui.treeWidgetResult->setAccessibleName(tr("Suchergebnis"));
    ui.treeWidgetResult->installEventFilter(this);
    connect(ui.treeWidgetResult, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *report) { SearchScan::addSectionItems(report); });
    setEnabled(false);
}

KQRSearchWidget::~KQRSearchWidget()
{
    stopIndexThreads();
    finishKeptReading(false);
    finishDisposal();
    qDeleteAll(unusedResults);
}

void KQRSearchWidget::clearResults()
{
    // Each item taken out of the tree knows no view or model any more: nothing of the window
    // is touched where it is deleted.
    const QList<QTreeWidgetItem *> items = ui.treeWidgetResult->invisibleRootItem()->takeChildren();
    if (items.isEmpty()) {
        // No item shares them any more.
        resultLooks.clear();
        return;
    }
    unusedResults += items;
    unusedLooks += resultLooks;
    resultLooks.clear();
}

void KQRSearchWidget::disposeResults()
{
    finishDisposal();
    if (unusedResults.isEmpty())
        return;
    disposedLooks = std::move(unusedLooks);
    unusedLooks.clear();
    disposal = BackgroundRead::startBeside([items = std::move(unusedResults)] { qDeleteAll(items); });
    unusedResults.clear();
}

void KQRSearchWidget::finishDisposal()
{
    if (disposal.joinable())
        disposal.join();
    disposedLooks.clear();
}

void KQRSearchWidget::finishKeptReading(bool take)
{
    if (keptReading.joinable())
        keptReading.join();
    if (!take) {
        keptRead = SearchIndex::Kept();
        keptReadWhole = false;
    }
}

void KQRSearchWidget::slotDocumentOpened(KQRDocument *doc)
{
    // A new connection: whatever an index knew belongs to the one before.
    stopIndexThreads();
    finishKeptReading(false);
    threadsRefused = false;
    index.clear(QSqlDatabase());
    document = doc;
    setEnabled(true);
    ui.treeWidgetResult->setHeaderLabels({tr("Ergebnis"), tr("Anzahl")});
    ui.treeWidgetResult->setColumnWidth(0, 170);
    ui.treeWidgetResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(doc, &KQRDocument::documentSaved, this, &KQRSearchWidget::slotDocumentSaved,
            Qt::UniqueConnection);
    // Changes are noted from the open on, so a kept index taken later misses none of them.
    if (indexUsed && doc->modelEntryAll() && TrackedDatabase::isIdle(*KQRDocument::database()) &&
        beginIndex()) {
        if (!QFile::exists(SearchIndexFile::fileName(doc->getFilepath()))) {
            // Nothing kept to take: the threads start at once.
            keptIndexTried = true;
            startIndexThreads();
        } else if (indexBaseKnown) {
            // Read on a thread while the window opens: years of reports keep megabytes.
            keptReadFor = indexBase;
            keptReading = BackgroundRead::startBeside([this, path = doc->getFilepath(), identity = indexBase,
                                                       key = indexKey(), bound = changedBound()] {
                const QByteArray bytes = SearchIndexFile::read(path, identity);
                keptReadWhole = !bytes.isEmpty() && SearchIndex::read(bytes, key, bound, &keptRead);
            });
        }
    }
    // Made (or taken) while the window is idle, so the first search does not wait for it.
    indexTimer.start(0);
}

void KQRSearchWidget::slotDocumentSaved(KQRDocument *doc)
{
    if (doc != document)
        return;
    // Hits are not kept over a save, Save As included: the tree empties as on a close.
    clearResults();
    disposeResults();
    // What the threads read is the file before the save.
    stopIndexThreads();
    finishKeptReading(false);
    threadsRefused = false;
    // The saved file holds what the working copy holds: the index describes it too.
    indexBaseKnown = fileIdentity(&indexBase);
    keepIndex();
    if (!indexUsed || index.isBuilt() || !document->modelEntryAll())
        return;
    // Not whole yet: made anew of the saved file on threads.
    if (indexBaseKnown && indexThreads > 0 && TrackedDatabase::isIdle(*KQRDocument::database()) &&
        beginIndex()) {
        keptIndexTried = true;
        startIndexThreads();
    }
    indexTimer.start(0);
}

void KQRSearchWidget::slotDocumentClosed(KQRDocument *)
{
    indexTimer.stop();
    stopIndexThreads();
    finishKeptReading(false);
    keepIndex();
    indexBaseKnown = false;
    index.clear(*KQRDocument::database());
    indexReader.reset();
    clearResults();
    disposeResults();
    setEnabled(false);
    document = nullptr;
}

void KQRSearchWidget::on_pushButtonSearch_clicked()
{
    clearResults();
    if (ui.lineEditSearchText->text().isEmpty()) {
        disposeResults();
        Prompter::warning(this, tr("Hinweis"), tr("Sie haben keinen Suchbegriff eingegeben!"));
        return;
    }
    search();
    // Deleted once the search is done: it needs every processor for itself.
    disposeResults();
}

int KQRSearchWidget::search()
{
    if (!document || !document->modelEntryAll())
        return 0;
    return searchModel(document->modelEntryAll());
}

void KQRSearchWidget::prepareSearch()
{
    // The items made with it are in the tree now, or gone.
    if (look)
        resultLooks << look;
    look.reset();
    companyMatches.clear();
    company1Rows.clear();
    company2Rows.clear();
    subTableCounts = QVector<QHash<int, int>>(SubTableCount);
    subTableLoaded = QVector<bool>(SubTableCount, false);
    shownTexts.clear();
    storedShown.clear();
    companiesLoaded = false;
    reportColumns.clear();
    toRead.clear();
    readAll = true;
    matcherSet = false;
}

int KQRSearchWidget::reportColumn(KQRSqlTableModel *model, const QString &field)
{
    auto it = reportColumns.constFind(field);
    if (it == reportColumns.constEnd())
        it = reportColumns.insert(field, model->fieldIndex(field));
    return *it;
}

void KQRSearchWidget::loadCompanies()
{
    companiesLoaded = true;
    for (auto [model, rows] :
         {std::pair<KQRSqlTableModel *, QHash<int, int> *>{document->modelCompany1(), &company1Rows},
          {document->modelCompany2(), &company2Rows}}) {
        if (!model)
            continue;
        model->fetch_all();
        for (int r = 0; r < model->rowCount(); ++r)
            rows->insert(model->data(r, QStringLiteral("id"), Qt::EditRole).toInt(), r);
    }
}

void KQRSearchWidget::setIndexUsed(bool used)
{
    indexUsed = used;
}

void KQRSearchWidget::setSearchBlock(int reports)
{
    searchBlock = qMax(1, reports);
}

void KQRSearchWidget::setIndexThreads(int threads)
{
    indexThreads = qMax(0, threads);
}

void KQRSearchWidget::setScanFrom(int reports)
{
    scanFrom = qMax(1, reports);
}

int KQRSearchWidget::searchModel(KQRSqlTableModel *model)
{
    prepareSearch();
    matcher = SearchMatcher(ui.lineEditSearchText->text(), ui.checkBoxCaseSensitivity->isChecked(),
                            ui.checkBoxWholeWord->isChecked());
    matcherSet = true;
    scanned = false;
    // Every report searched on threads over the document file; false when it cannot stand in.
    const auto searchedOnThreads = [&] {
        QList<QTreeWidgetItem *> found;
        // The list is read whole while the threads read the file, and whole when they cannot.
        if (!searchScanned(model, &found)) {
            model->fetch_all();
            return false;
        }
        ui.treeWidgetResult->addTopLevelItems(found);
        prepareSearch();
        return true;
    };
    // While the index's threads still read the file, the search's own threads answer sooner
    // than waiting for them would.
    if (indexUsed && indexBuilder && !index.isBuilt() && searchedOnThreads())
        return model->rowCount();
    // A few candidates of a diary of years are read straight from the file; every row of the
    // report list would cost more than the search itself.
    int rows = 0;
    const bool unread = readsInIdOrder(model, &rows);
    if (!unread) {
        model->fetch_all();
        rows = model->rowCount();
    }
    QVector<int> order;
    if (reportsToRead(model, rows, &toRead)) {
        readAll = false;
        if (unread) {
            QVector<int> ids(toRead.cbegin(), toRead.cend());
            std::sort(ids.begin(), ids.end());
            ui.treeWidgetResult->addTopLevelItems(searchStored(model, ids));
            prepareSearch();
            return rows;
        }
        // In the model's order, as every report would be listed.
        for (const int id : qAsConst(toRead)) {
            const int row = model->rowById(id);
            if (row >= 0)
                order << row;
        }
        std::sort(order.begin(), order.end());
    } else {
        if (searchedOnThreads())
            return model->rowCount();
        rows = model->rowCount();
        order.reserve(rows);
        for (int row = 0; row < rows; ++row)
            order << row;
    }
    QList<QTreeWidgetItem *> found;
    // Many reports are read block by block: the rows of one block are let go before the next.
    const bool inBlocks = order.size() > searchBlock;
    const int idColumn = reportColumn(model, QStringLiteral("id"));
    for (int at = 0; at < order.size(); ++at) {
        const int row = order.at(at);
        if (inBlocks && at % searchBlock == 0) {
            QSet<int> block;
            for (int i = at; i < qMin(order.size(), at + searchBlock); ++i)
                block.insert(model->data(model->index(order.at(i), idColumn), Qt::EditRole).toInt());
            startBlock(block);
        }
        const auto value = [&](const QString &field) {
            return model->data(model->index(row, reportColumn(model, field)), Qt::EditRole);
        };
        if (QTreeWidgetItem *item = searchReport(value))
            found << item;
    }
    // Put into the tree all at once at the end: one by one, the tree would tell its view of
    // every report.
    ui.treeWidgetResult->addTopLevelItems(found);
    // The rows read for this search are not kept: the next search reads them anew.
    prepareSearch();
    return rows;
}

bool KQRSearchWidget::searchScanned(KQRSqlTableModel *model, QList<QTreeWidgetItem *> *found)
{
    // Only while the document file holds what the working copy held when the index was begun:
    // the reports changed since are noted, and read here as the list holds them. A list that
    // holds just what is stored and is not read whole yet (years of reports take a moment) is
    // read while the threads read the file; until then the stored reports stand for its rows.
    if (model->isDirty())
        model->fetch_all();
    const int rows = model->canFetchMore(QModelIndex()) ? storedReports() : model->rowCount();
    if (!indexUsed || rows < scanFrom || !(index.isBuilt() || index.isBuilding()) || !indexBaseKnown ||
        !document)
        return false;
    SearchIndexFile::Identity now;
    if (!SearchIndexFile::identify(document->getFilepath(), indexBase.state, &now) || !(now == indexBase))
        return false;
    QSet<int> own;
    if (!changedReports(model, &own))
        return false;
    const int idColumn = reportColumn(model, QStringLiteral("id"));
    QVector<int> ids;

    SearchScan::Request request;
    request.file = document->getFilepath();
    request.state = indexBase.state;
    request.text = ui.lineEditSearchText->text();
    request.caseSensitive = ui.checkBoxCaseSensitivity->isChecked();
    request.wholeWord = ui.checkBoxWholeWord->isChecked();
    request.specimen = tr("Probekörper");
    request.yes = tr("Ja");
    request.no = tr("Nein");
    request.idType = model->columnType(idColumn);
    request.numberType = model->columnType(reportColumn(model, QStringLiteral("number")));
    request.look = itemLook();
    request.sections = SectionCount;
    request.skip = own;
    request.reports = rows;
    request.threads = qBound(1, QThread::idealThreadCount(), 8);
    request.companies = matchingCompanies();
    for (int section = 0; section < SectionCount; ++section) {
        for (const QString &field : Sections[section].reportFields)
            request.fields.append({field, model->columnType(model->fieldIndex(field)), section,
                                   field == QLatin1String("construction_material_sample")});
    }
    request.tables = scanTables();
    SearchScan::Items items;
    // The list's ids are read while the threads read the file.
    const auto readIds = [&] {
        model->fetch_all();
        ids.resize(model->rowCount());
        for (int row = 0; row < ids.size(); ++row)
            ids[row] = model->data(model->index(row, idColumn), Qt::EditRole).toInt();
    };
    if (!SearchScan::run(request, &items, readIds))
        return false;
    resultLooks += items.looks();

    // The reports of our own as every report is read: their rows, edits and section models.
    startBlock(own);
    for (int row = 0; row < ids.size(); ++row) {
        const int id = ids.at(row);
        QTreeWidgetItem *item = nullptr;
        if (own.contains(id)) {
            item = searchReport([&](const QString &field) {
                return model->data(model->index(row, reportColumn(model, field)), Qt::EditRole);
            });
        } else {
            item = items.take(id);
        }
        if (item)
            *found << item;
    }
    scanned = true;
    return true;
}

void KQRSearchWidget::startBlock(const QSet<int> &reports)
{
    readAll = false;
    toRead = reports;
    subTableCounts = QVector<QHash<int, int>>(SubTableCount);
    subTableLoaded = QVector<bool>(SubTableCount, false);
}

QTreeWidgetItem *KQRSearchWidget::searchReport(const std::function<QVariant(const QString &)> &value)
{
    const QVariant id = value(QStringLiteral("id"));
    QVector<int> counts(SectionCount);
    for (int section = 0; section < SectionCount; ++section)
        counts[section] = sectionSearch(section, value, id.toInt());
    return SearchScan::reportItem(id, value(QStringLiteral("number")).toString(), counts, itemLook());
}

const SearchScan::SharedLook &KQRSearchWidget::itemLook()
{
    // Titles translated once a search: a text in years of reports lists tens of thousands of
    // reports, each section title shared by all of them.
    if (!look) {
        auto made = std::make_shared<SearchScan::Look>();
        for (const Section &each : Sections)
            made->sectionTitles << tr(each.title);
        made->reportTitle = tr("Bericht %1");
        made->icon = searchIcon();
        look = std::move(made);
    }
    return look;
}

bool KQRSearchWidget::readsInIdOrder(KQRSqlTableModel *model, int *reports)
{
    // Only while the list holds just what is stored, in the order of the file's rows (reports
    // by id), and has not read them all yet.
    const auto *all = qobject_cast<KQRAllEntryTableModel *>(model);
    if (!indexUsed || !all || !all->inIdOrder() || !model->canFetchMore(QModelIndex()) || model->isDirty() ||
        !model->filter().isEmpty())
        return false;
    *reports = storedReports();
    return *reports >= 0;
}

QList<QTreeWidgetItem *> KQRSearchWidget::searchStored(KQRSqlTableModel *model, const QVector<int> &ids)
{
    // The report's fields as the list gives them: its own column types over the stored values.
    QStringList fields{QStringLiteral("id"), QStringLiteral("number")};
    for (const Section &section : Sections)
        fields += section.reportFields;
    QVector<QVariant::Type> types;
    QHash<QString, int> at;
    for (int i = 0; i < fields.size(); ++i) {
        types << model->columnType(model->fieldIndex(fields.at(i)));
        at.insert(fields.at(i), i);
    }
    QList<QTreeWidgetItem *> found;
    for (int from = 0; from < ids.size(); from += searchBlock) {
        QSet<int> block;
        QStringList numbers;
        for (int i = from; i < qMin(ids.size(), from + searchBlock); ++i) {
            block.insert(ids.at(i));
            numbers << QString::number(ids.at(i));
        }
        startBlock(block);
        // Field names are the program's own constants; the ids are ints of our own.
        QSqlQuery query(*KQRDocument::database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT %1 FROM entry WHERE id IN (%2) ORDER BY id")
                            .arg(fields.join(QStringLiteral(", ")), numbers.join(QLatin1Char(',')))))
            return found;
        QVector<QVariant> row(fields.size());
        const auto value = [&](const QString &field) { return row.at(at.value(field)); };
        while (query.next()) {
            for (int i = 0; i < fields.size(); ++i)
                row[i] = KQRSqlTableModel::typedValue(query.value(i), types.at(i));
            if (QTreeWidgetItem *item = searchReport(value))
                found << item;
        }
    }
    return found;
}

bool KQRSearchWidget::reportsToRead(KQRSqlTableModel *model, int rows, QSet<int> *reports)
{
    reports->clear();
    if (!indexUsed || !ensureIndex())
        return false;
    // Company matches are decided on the company lists themselves, so the index needs only
    // which companies match.
    // A text in most reports: reading whole tables once is cheaper than asking for each report.
    if (!index.candidates(ui.lineEditSearchText->text().toCaseFolded(), matchingCompanies(), reports,
                          rows / 4))
        return false;
    return changedReports(model, reports);
}

QSet<int> KQRSearchWidget::matchingCompanies()
{
    if (!companiesLoaded)
        loadCompanies();
    QSet<int> companies;
    for (const QHash<int, int> *rows : {&company1Rows, &company2Rows}) {
        for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
            if (searchMatchCompany(it.key()))
                companies.insert(it.key());
        }
    }
    return companies;
}

bool KQRSearchWidget::changedReports(KQRSqlTableModel *model, QSet<int> *reports)
{
    // What the index cannot know: rows written since it was begun, section models built, and
    // edits not yet written.
    if (!SearchIndex::changedReports(*KQRDocument::database(), reports))
        return false;
    for (const int id : document->entryModelIds())
        reports->insert(id);
    if (model->isDirty()) {
        const int idColumn = reportColumn(model, QStringLiteral("id"));
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->isRowDirty(row))
                reports->insert(model->data(model->index(row, idColumn), Qt::EditRole).toInt());
        }
    }
    return true;
}

QString KQRSearchWidget::indexKey() const
{
    // Dates and times are indexed as they are shown; other formats want another index.
    const QLocale locale;
    return QStringList{locale.name(),
                       locale.dateFormat(QLocale::ShortFormat),
                       locale.timeFormat(QLocale::ShortFormat),
                       tr("Ja"),
                       tr("Nein"),
                       tr("Probekörper")}
        .join(QLatin1Char('\n'));
}

bool KQRSearchWidget::ensureIndex()
{
    if (index.isBuilt() && index.key() == indexKey())
        return true;
    if (!TrackedDatabase::isIdle(*KQRDocument::database()))
        return false;
    // The rest of the index at once: the search needs it whole.
    const KQROverrideCursor busy;
    indexTimer.stop();
    return continueIndex(-1) && index.isBuilt();
}

void KQRSearchWidget::buildIndexSlice()
{
    if (!document || !document->modelEntryAll() || !indexUsed)
        return;
    // Not while the window is busy (an open or save lets events run as its wait cursor shows), nor
    // inside a transaction.
    if (QGuiApplication::overrideCursor() || !TrackedDatabase::isIdle(*KQRDocument::database())) {
        indexTimer.start(BusyRetryMs);
        return;
    }
    // The threads' answer comes by itself.
    if (continueIndex(SliceNs) && !index.isBuilt() && !indexBuilder)
        indexTimer.start(0);
}

bool KQRSearchWidget::continueIndex(qint64 budgetNs)
{
    if (!document || !document->modelEntryAll())
        return false;
    QSqlDatabase db = *KQRDocument::database();
    const QString key = indexKey();
    if (index.isBuilt() && index.key() == key)
        return true;
    if ((!index.isBuilding() || index.key() != key) && !beginIndex())
        return false;
    if (!keptIndexTried) {
        keptIndexTried = true;
        if (loadIndex())
            return true;
    }
    // A search waits for the threads rather than making the index a second time.
    if (startIndexThreads() && (budgetNs >= 0 || takeIndexThreads()))
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    // Prepared once a slice and let go with it: nothing of the index is open on the connection
    // while the window does other work.
    struct Release {
        SearchIndexReader *reader;
        ~Release()
        {
            if (reader)
                reader->release();
        }
    } release{indexReader.get()};
    for (;;) {
        const int count =
            budgetNs < 0 || nsPerIndexedReport <= 0
                ? (budgetNs < 0 ? SearchIndex::PieceReports : 8)
                : int(qBound<qint64>(1, PieceNs / nsPerIndexedReport, SearchIndex::PieceReports));
        const qint64 started = elapsed.nsecsElapsed();
        bool end = false;
        if (!readIndexPiece(count, &end)) {
            index.clear(db);
            return false;
        }
        nsPerIndexedReport = qMax<qint64>(1, (elapsed.nsecsElapsed() - started) / count);
        if (end) {
            index.finish();
            keepIndex();
            return true;
        }
        if (budgetNs >= 0 && elapsed.nsecsElapsed() + PieceNs > budgetNs)
            return true;
    }
}

bool KQRSearchWidget::beginIndex()
{
    stopIndexThreads();
    QSqlDatabase db = *KQRDocument::database();
    // Asked before the notes start afresh (the old ones let go count as rows written); nothing
    // is written in between, and the notes miss nothing written from then on.
    indexBaseKnown = fileIdentity(&indexBase);
    if (!index.begin(db, indexKey())) {
        indexBaseKnown = false;
        return false;
    }
    indexPieceRead = false;
    madeByThreads = false;
    indexSource = SearchIndexSource();
    // The report's own fields, typed as the all-reports model types them.
    KQRSqlTableModel *model = document->modelEntryAll();
    for (const Section &section : Sections)
        indexSource.reportFields += section.reportFields;
    for (const QString &field : qAsConst(indexSource.reportFields))
        indexSource.reportTypes << model->columnType(model->fieldIndex(field));
    for (const SubTable &def : subTables()) {
        SearchIndexSource::Rows rows{subTableStatement(def), def.type, {}};
        for (const Column &c : def.columns)
            rows.columns << c.type;
        indexSource.rows << rows;
    }
    indexSource.specimenField = QStringLiteral("construction_material_sample");
    indexSource.specimen = tr("Probekörper").toCaseFolded();
    indexSource.yes = tr("Ja");
    indexSource.no = tr("Nein");
    indexSource.locale = QLocale();
    indexReader = std::make_unique<SearchIndexReader>(indexSource, db, std::numeric_limits<qint64>::min(),
                                                      std::numeric_limits<qint64>::max());
    keptIndexTried = !indexBaseKnown;
    return true;
}

bool KQRSearchWidget::fileIdentity(SearchIndexFile::Identity *identity) const
{
    FileIdentity state;
    qint64 written = -1;
    return document && document->workingCopyFileState(&state, &written) && written == 0 &&
           SearchIndexFile::identify(document->getFilepath(), state, identity);
}

int KQRSearchWidget::changedBound() const
{
    return qMax(256, storedReports() / 16);
}

int KQRSearchWidget::storedReports() const
{
    QSqlQuery query(*KQRDocument::database());
    return query.exec(QStringLiteral("SELECT count(*) FROM entry")) && query.next() ? query.value(0).toInt() : -1;
}

bool KQRSearchWidget::loadIndex()
{
    if (!indexBaseKnown || indexPieceRead) {
        finishKeptReading(false);
        return false;
    }
    int changed = 0;
    if (keptReading.joinable()) {
        // Read since the open: taken where it is whole, of the file as it is now, and fits the
        // index begun.
        finishKeptReading(true);
        const bool taken = keptReadWhole && keptReadFor == indexBase &&
                           index.restore(*KQRDocument::database(), std::move(keptRead), &changed);
        finishKeptReading(false);
        if (!taken)
            return false;
    } else {
        const QByteArray kept = SearchIndexFile::read(document->getFilepath(), indexBase);
        if (kept.isEmpty() ||
            !index.restore(*KQRDocument::database(), kept, indexKey(), changedBound(), &changed))
            return false;
    }
    indexReader.reset();
    return true;
}

void KQRSearchWidget::keepIndex()
{
    if (!document || !indexBaseKnown || !index.isBuilt())
        return;
    // Only while the file is still the one the index describes.
    SearchIndexFile::Identity now;
    QSet<int> changed;
    if (!SearchIndexFile::identify(document->getFilepath(), indexBase.state, &now) || !(now == indexBase) ||
        !SearchIndex::changedReports(*KQRDocument::database(), &changed) || changed.size() > changedBound())
        return;
    SearchIndexFile::write(document->getFilepath(), indexBase, index.save(changed));
}

bool KQRSearchWidget::readIndexPiece(int count, bool *end)
{
    if (!indexReader)
        return false;
    indexPieceRead = true;
    return indexReader->readPiece(&index, count, end);
}

bool KQRSearchWidget::startIndexThreads()
{
    if (indexBuilder)
        return true;
    if (indexThreads <= 0 || threadsRefused || !indexBaseKnown || !index.isBuilding() || indexPieceRead)
        return false;
    const quint64 serial = ++builderSerial;
    indexBuilder = std::make_unique<SearchIndexBuilder>(
        document->getFilepath(), indexBase, indexSource, index.key(), indexThreads, [this, serial] {
            QMetaObject::invokeMethod(
                this,
                [this, serial] {
                    if (serial == builderSerial && indexBuilder)
                        takeIndexThreads();
                },
                Qt::QueuedConnection);
        });
    return true;
}

bool KQRSearchWidget::takeIndexThreads()
{
    const std::unique_ptr<SearchIndexBuilder> builder = std::move(indexBuilder);
    SearchIndex whole;
    // Made for other formats of dates and times: made anew.
    if (builder->key() != indexKey()) {
        indexTimer.start(0);
        return false;
    }
    if (builder->take(&whole) && index.adopt(std::move(whole))) {
        indexReader.reset();
        madeByThreads = true;
        return true;
    }
    // The file changed while it was read, or could not be read: the slices make it.
    threadsRefused = true;
    indexTimer.start(0);
    return false;
}

void KQRSearchWidget::stopIndexThreads()
{
    if (indexBuilder)
        indexBuilder->stop();
    indexBuilder.reset();
}

int KQRSearchWidget::sectionSearch(int section, const std::function<QVariant(const QString &)> &fieldValue,
                                   int id)
{
    const Section &s = Sections[section];
    int count = 0;
    for (const QString &field : s.reportFields) {
        QVariant value = fieldValue(field);
        if (field == QLatin1String("construction_material_sample"))
            value = KQRDocumentSchema::readFlag(value) ? tr("Probekörper") : QString();
        if (matchText(shownText(value)))
            ++count;
    }
    for (int sub : s.subTables)
        count += subTableMatches(sub, id);
    return count;
}

void KQRSearchWidget::loadSubTable(int subTable)
{
    // The sections sharing a table (by a type column) are read in one pass over it.
    const SearchScan::Group &group =
        *std::find_if(scanGroups().cbegin(), scanGroups().cend(),
                      [subTable](const SearchScan::Group &g) { return g.members.contains(subTable); });
    for (const int member : group.members)
        subTableLoaded[member] = true;
    const int first = group.byType() ? 2 : 1;
    // Only the reports this search reads, through the index on the report column. The ids are
    // ints of our own; they go into the statement as numbers.
    QVector<QString> chunks;
    if (readAll) {
        chunks << group.statement(QStringLiteral("1"));
    } else {
        QStringList ids;
        for (const int id : qAsConst(toRead)) {
            ids << QString::number(id);
            if (ids.size() == 500) {
                chunks << group.statement(QStringLiteral("entry_id IN (%1)").arg(ids.join(QLatin1Char(','))));
                ids.clear();
            }
        }
        if (!ids.isEmpty())
            chunks << group.statement(QStringLiteral("entry_id IN (%1)").arg(ids.join(QLatin1Char(','))));
    }
    // Only the count of matching values per report is kept: the rows go as they are read.
    for (const QString &statement : qAsConst(chunks)) {
        QSqlQuery q(*KQRDocument::database());
        q.setForwardOnly(true);
        if (!q.exec(statement))
            return;
        while (q.next()) {
            const int member = group.member(group.byType() ? q.value(1).toInt() : 0);
            if (member < 0)
                continue;
            const SearchScan::Table &rowDef = scanTables().at(group.members.at(member));
            const QVector<int> &at = group.positions.at(member);
            int count = 0;
            for (int i = 0; i < rowDef.columns.size(); ++i) {
                const QVariant::Type type = rowDef.columns.at(i).type;
                const QVariant stored = q.value(first + at.at(i));
                if (type == Company)
                    count += searchMatchCompany(stored);
                else if (type == S)
                    count += matchText(stored.toString());
                else
                    count += matchText(storedText(stored, type));
            }
            if (count)
                subTableCounts[group.members.at(member)][q.value(0).toInt()] += count;
        }
    }
}

QString KQRSearchWidget::storedText(const QVariant &stored, QVariant::Type type)
{
    if (type != QVariant::Date && type != QVariant::Time)
        return displayText(KQRSqlTableModel::typedValue(stored, type));
    // Dates and times repeat over the reports: each stored text is shown once a search.
    const QString key = SearchScan::shownKey(stored, type);
    auto it = storedShown.constFind(key);
    if (it == storedShown.constEnd()) {
        if (storedShown.size() >= 4096)
            storedShown.clear();
        it = storedShown.insert(key, displayText(KQRSqlTableModel::typedValue(stored, type)));
    }
    return *it;
}

QString KQRSearchWidget::shownText(const QVariant &value)
{
    qint64 key = 0;
    switch (value.userType()) {
    case QMetaType::QDate:
        key = value.toDate().isValid() ? value.toDate().toJulianDay() * 2 : -1;
        break;
    case QMetaType::QTime:
        key = value.toTime().isValid() ? value.toTime().msecsSinceStartOfDay() * 2 + 1 : -3;
        break;
    default:
        return displayText(value);
    }
    auto it = shownTexts.constFind(key);
    if (it == shownTexts.constEnd()) {
        if (shownTexts.size() >= 4096)
            shownTexts.clear();
        it = shownTexts.insert(key, displayText(value));
    }
    return *it;
}

int KQRSearchWidget::subTableMatches(int subTable, int entryId)
{
    const SubTable &def = subTables().at(subTable);
    int count = 0;
    if (document->hasEntryModels(entryId)) {
        KQRSqlTableModel *model = (document->*(def.model))(entryId);
        model->fetch_all();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (const Column &c : def.columns) {
                const QVariant v = model->data(r, QLatin1String(c.name), Qt::EditRole);
                if (c.type == Company ? searchMatchCompany(v) : searchMatch(v))
                    ++count;
            }
        }
        return count;
    }
    if (!subTableLoaded.value(subTable))
        loadSubTable(subTable);
    return subTableCounts.at(subTable).value(entryId);
}

QString KQRSearchWidget::displayText(const QVariant &value)
{
    return SearchScan::displayText(value);
}

bool KQRSearchWidget::searchMatch(const QVariant &value) const
{
    return matchText(displayText(value));
}

bool KQRSearchWidget::matchText(const QString &text) const
{
    // The form is asked once a search; between searches it may change at any time.
    if (!matcherSet) {
        const SearchMatcher now(ui.lineEditSearchText->text(), ui.checkBoxCaseSensitivity->isChecked(),
                                ui.checkBoxWholeWord->isChecked());
        return now.matches(text);
    }
    return matcher.matches(text);
}

bool KQRSearchWidget::searchMatchCompany(const QVariant &companyId)
{
    if (!document || companyId.isNull())
        return false;
    const int id = companyId.toInt();
    const auto known = companyMatches.constFind(id);
    if (known != companyMatches.constEnd())
        return *known;
    if (!companiesLoaded)
        loadCompanies();
    KQRSqlTableModel *model = nullptr;
    int row = company1Rows.value(id, -1);
    if (row >= 0) {
        model = document->modelCompany1();
    } else {
        row = company2Rows.value(id, -1);
        if (row >= 0)
            model = document->modelCompany2();
    }
    bool match = false;
    if (model) {
        for (const char *field : {"lastname", "company", "type"}) {
            if (searchMatch(model->data(row, QLatin1String(field), Qt::EditRole))) {
                match = true;
                break;
            }
        }
    }
    companyMatches.insert(id, match);
    return match;
}

void KQRSearchWidget::on_treeWidgetResult_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    if (!item || column == -1)
        return;
    emit entryClicked(item->data(0, Qt::UserRole).toInt(), ui.lineEditSearchText->text(),
                      ui.checkBoxCaseSensitivity->isChecked(), ui.checkBoxWholeWord->isChecked());
}

void KQRSearchWidget::on_treeWidgetResult_itemClicked(QTreeWidgetItem *, int)
{
}

bool KQRSearchWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Return opens a found report as a double click does, so the hits need no mouse.
    if (watched == ui.treeWidgetResult && event->type() == QEvent::KeyPress) {
        if (KeyChords::isPlainEnter(static_cast<QKeyEvent *>(event)) && ui.treeWidgetResult->currentItem()) {
            on_treeWidgetResult_itemDoubleClicked(ui.treeWidgetResult->currentItem(),
                                                  qMax(ui.treeWidgetResult->currentColumn(), 0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
