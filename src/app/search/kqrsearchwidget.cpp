#include "app/search/kqrsearchwidget.h"

#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "platform/prompter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QTime>
#include <QTreeWidgetItem>

#include <algorithm>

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

// The value as the models give it for the edit role, so both ways of reading agree.
QVariant typed(const QVariant &value, QVariant::Type type)
{
    if (value.isNull())
        return type == QVariant::Double ? QVariant() : QVariant(type);
    if (type == QVariant::Bool)
        return KQRDocumentSchema::readFlag(value);
    QVariant v = value;
    v.convert(int(type));
    return v;
}

// Made once: building an icon from a resource path looks the file up each time.
const QIcon &searchIcon()
{
    static const QIcon icon(QStringLiteral(":/KQRMainWindow/Resources/icon-einstellungen-suchen.png"));
    return icon;
}
} // namespace

KQRSearchWidget::KQRSearchWidget(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    ui.treeWidgetResult->setAccessibleName(tr("Suchergebnis"));
    setEnabled(false);
}

KQRSearchWidget::~KQRSearchWidget() = default;

void KQRSearchWidget::slotDocumentOpened(KQRDocument *doc)
{
    // A new connection: whatever an index knew belongs to the one before.
    index.clear(QSqlDatabase());
    document = doc;
    setEnabled(true);
    ui.treeWidgetResult->setHeaderLabels({tr("Ergebnis"), tr("Anzahl")});
    ui.treeWidgetResult->setColumnWidth(0, 170);
    ui.treeWidgetResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void KQRSearchWidget::slotDocumentClosed(KQRDocument *)
{
    index.clear(*KQRDocument::database());
    ui.treeWidgetResult->clear();
    setEnabled(false);
    document = nullptr;
}

void KQRSearchWidget::on_pushButtonSearch_clicked()
{
    ui.treeWidgetResult->clear();
    if (ui.lineEditSearchText->text().isEmpty()) {
        Prompter::warning(this, tr("Hinweis"), tr("Sie haben keinen Suchbegriff eingegeben!"));
        return;
    }
    search();
}

int KQRSearchWidget::search()
{
    if (!document || !document->modelEntryAll())
        return 0;
    return searchModel(document->modelEntryAll());
}

void KQRSearchWidget::prepareSearch()
{
    companyMatches.clear();
    company1Rows.clear();
    company2Rows.clear();
    subTableRows = QVector<QHash<int, QVector<QVector<QVariant>>>>(SubTableCount);
    subTableLoaded = QVector<bool>(SubTableCount, false);
    companiesLoaded = false;
    reportColumns.clear();
    toRead.clear();
    readAll = true;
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

int KQRSearchWidget::searchModel(KQRSqlTableModel *model)
{
    prepareSearch();
    model->fetch_all();
    const int rows = model->rowCount();
    QVector<int> order;
    if (reportsToRead(model, &toRead)) {
        readAll = false;
        // In the model's order, as every report would be listed.
        for (const int id : qAsConst(toRead)) {
            const int row = model->rowById(id);
            if (row >= 0)
                order << row;
        }
        std::sort(order.begin(), order.end());
    } else {
        order.reserve(rows);
        for (int row = 0; row < rows; ++row)
            order << row;
    }
    for (const int row : qAsConst(order)) {
        auto *reportItem = new QTreeWidgetItem(ui.treeWidgetResult);
        const QVariant number =
            model->data(model->index(row, reportColumn(model, QStringLiteral("number"))), Qt::EditRole);
        reportItem->setText(0, tr("Bericht %1").arg(number.toString(), 0, QLatin1Char(' ')));
        reportItem->setIcon(0, searchIcon());
        reportItem->setData(
            0, Qt::UserRole,
            model->data(model->index(row, reportColumn(model, QStringLiteral("id"))), Qt::EditRole));
        const int total = subSearch1(model, row, reportItem) + subSearch2(model, row, reportItem) +
                          subSearch3(model, row, reportItem) + subSearch4(model, row, reportItem) +
                          subSearch5(model, row, reportItem) + subSearch6(model, row, reportItem) +
                          subSearch7(model, row, reportItem) + subSearch8(model, row, reportItem);
        if (reportItem->childCount() == 0)
            delete reportItem;
        else
            reportItem->setText(1, QString::number(total));
    }
    // The rows read for this search are not kept: the next search reads them anew.
    prepareSearch();
    return rows;
}

bool KQRSearchWidget::reportsToRead(KQRSqlTableModel *model, QSet<int> *reports)
{
    reports->clear();
    if (!indexUsed || !ensureIndex(model))
        return false;
    // Company matches are decided on the company lists themselves, so the index needs only
    // which companies match.
    if (!companiesLoaded)
        loadCompanies();
    QSet<int> companies;
    for (const QHash<int, int> *rows : {&company1Rows, &company2Rows}) {
        for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
            if (searchMatchCompany(it.key()))
                companies.insert(it.key());
        }
    }
    if (!index.candidates(ui.lineEditSearchText->text().toCaseFolded(), companies, reports))
        return false;
    // A text in most reports: reading whole tables once is cheaper than asking for each report.
    if (reports->size() > model->rowCount() / 4)
        return false;
    // What the index cannot know: rows written since it was made, and edits not yet written.
    if (!SearchIndex::changedReports(*KQRDocument::database(), reports))
        return false;
    for (const int id : document->entryModelIds())
        reports->insert(id);
    if (model->isDirty()) {
        const int idColumn = reportColumn(model, QStringLiteral("id"));
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->isDirty(model->index(row, column))) {
                    reports->insert(model->data(model->index(row, idColumn), Qt::EditRole).toInt());
                    break;
                }
            }
        }
    }
    return true;
}

bool KQRSearchWidget::ensureIndex(KQRSqlTableModel *model)
{
    // Dates and times are indexed as they are shown; other formats want another index.
    const QLocale locale;
    const QString key = QStringList{locale.name(),
                                    locale.dateFormat(QLocale::ShortFormat),
                                    locale.timeFormat(QLocale::ShortFormat),
                                    tr("Ja"),
                                    tr("Nein"),
                                    tr("Probekörper")}
                            .join(QLatin1Char('\n'));
    if (index.isBuilt() && index.key() == key)
        return true;
    return index.build(
        *KQRDocument::database(),
        [this, model](QSqlDatabase db, const std::function<void(int, const SearchIndex::Value &)> &add) {
            return readIndexValues(model, db, add);
        },
        key);
}

bool KQRSearchWidget::readIndexValues(KQRSqlTableModel *model, QSqlDatabase db,
                                      const std::function<void(int, const SearchIndex::Value &)> &add)
{
    // Dates and times repeat over years of reports: each stored text is shown once.
    QHash<QString, QString> shown;
    const auto folded = [&shown](const QVariant &stored, const QVariant &value) {
        if (value.userType() != QMetaType::QDate && value.userType() != QMetaType::QTime)
            return displayText(value).toCaseFolded();
        const QString raw = stored.toString();
        auto it = shown.constFind(raw);
        if (it == shown.constEnd())
            it = shown.insert(raw, displayText(value).toCaseFolded());
        return *it;
    };

    // The report's own fields, typed as the all-reports model types them.
    QStringList fields;
    for (const Section &section : Sections)
        fields += section.reportFields;
    QVector<QVariant::Type> types;
    for (const QString &field : qAsConst(fields))
        types << model->columnType(model->fieldIndex(field));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Field and table names are the program's own constants.
    if (!query.exec(QStringLiteral("SELECT id, %1 FROM entry").arg(fields.join(QStringLiteral(", ")))))
        return false;
    const QString specimen = tr("Probekörper").toCaseFolded();
    while (query.next()) {
        const int report = query.value(0).toInt();
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant stored = query.value(i + 1);
            if (fields.at(i) == QLatin1String("construction_material_sample")) {
                if (KQRDocumentSchema::readFlag(stored))
                    add(report, {specimen, 0});
                continue;
            }
            add(report, {folded(stored, typed(stored, types.at(i))), 0});
        }
    }

    for (const SubTable &def : subTables()) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(subTableStatement(def));
        if (def.type >= 0)
            rows.bindValue(QStringLiteral(":type"), def.type);
        if (!rows.exec())
            return false;
        while (rows.next()) {
            const int report = rows.value(0).toInt();
            for (int i = 0; i < def.columns.size(); ++i) {
                const QVariant stored = rows.value(i + 1);
                if (def.columns.at(i).type == Company) {
                    if (!stored.isNull() && stored.toInt() != 0)
                        add(report, {QString(), stored.toInt()});
                    continue;
                }
                add(report, {folded(stored, typed(stored, def.columns.at(i).type)), 0});
            }
        }
    }
    return true;
}

int KQRSearchWidget::subSearch1(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(0, m, row, item);
}
int KQRSearchWidget::subSearch2(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(1, m, row, item);
}
int KQRSearchWidget::subSearch3(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(2, m, row, item);
}
int KQRSearchWidget::subSearch4(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(3, m, row, item);
}
int KQRSearchWidget::subSearch5(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(4, m, row, item);
}
int KQRSearchWidget::subSearch6(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(5, m, row, item);
}
int KQRSearchWidget::subSearch7(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(6, m, row, item);
}
int KQRSearchWidget::subSearch8(KQRSqlTableModel *m, int row, QTreeWidgetItem *item)
{
    return sectionSearch(7, m, row, item);
}

int KQRSearchWidget::sectionSearch(int section, KQRSqlTableModel *model, int row, QTreeWidgetItem *reportItem)
{
    const Section &s = Sections[section];
    const QVariant id =
        model->data(model->index(row, reportColumn(model, QStringLiteral("id"))), Qt::EditRole);
    int count = 0;
    for (const QString &field : s.reportFields) {
        QVariant value = model->data(model->index(row, reportColumn(model, field)), Qt::EditRole);
        if (field == QLatin1String("construction_material_sample"))
            value = KQRDocumentSchema::readFlag(value) ? tr("Probekörper") : QString();
        if (searchMatch(value))
            ++count;
    }
    for (int sub : s.subTables)
        count += subTableMatches(sub, id.toInt());
    if (count == 0)
        return 0;
    QTreeWidgetItem *item = addItem(reportItem, tr(s.title), id);
    item->setText(1, QString::number(count));
    return count;
}

QTreeWidgetItem *KQRSearchWidget::addItem(QTreeWidgetItem *parent, const QString &title, const QVariant &id)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, title);
    item->setIcon(0, searchIcon());
    item->setData(0, Qt::UserRole, id);
    return item;
}

void KQRSearchWidget::loadSubTable(int subTable)
{
    subTableLoaded[subTable] = true;
    const SubTable &def = subTables().at(subTable);
    const QString sql = subTableStatement(def);
    // Only the reports this search reads, through the index on the report column. The ids are
    // ints of our own; they go into the statement as numbers.
    QVector<QString> chunks;
    if (readAll) {
        chunks << sql;
    } else {
        QStringList ids;
        for (const int id : qAsConst(toRead)) {
            ids << QString::number(id);
            if (ids.size() == 500) {
                chunks << sql + QStringLiteral(" AND entry_id IN (%1)").arg(ids.join(QLatin1Char(',')));
                ids.clear();
            }
        }
        if (!ids.isEmpty())
            chunks << sql + QStringLiteral(" AND entry_id IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    auto &rows = subTableRows[subTable];
    for (const QString &statement : qAsConst(chunks)) {
        QSqlQuery q(*KQRDocument::database());
        q.setForwardOnly(true);
        q.prepare(statement);
        if (def.type >= 0)
            q.bindValue(QStringLiteral(":type"), def.type);
        if (!q.exec())
            return;
        while (q.next()) {
            QVector<QVariant> values;
            values.reserve(def.columns.size());
            for (int i = 0; i < def.columns.size(); ++i) {
                const QVariant::Type type = def.columns.at(i).type;
                values << (type == Company ? q.value(i + 1) : typed(q.value(i + 1), type));
            }
            rows[q.value(0).toInt()].append(values);
        }
    }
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
    for (const QVector<QVariant> &values : subTableRows.at(subTable).value(entryId)) {
        for (int i = 0; i < values.size(); ++i) {
            const bool company = def.columns.at(i).type == Company;
            if (company ? searchMatchCompany(values.at(i)) : searchMatch(values.at(i)))
                ++count;
        }
    }
    return count;
}

QString KQRSearchWidget::displayText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? tr("Ja") : tr("Nein");
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

bool KQRSearchWidget::searchMatch(const QVariant &value) const
{
    const QString text = displayText(value);
    const QString searchText = ui.lineEditSearchText->text();
    if (ui.checkBoxWholeWord->isChecked()) {
        if (wordPatternText != searchText || !wordPattern.isValid()) {
            // The typed text is literal; its ends must not touch a word character, which for a
            // text like "C++" is what a word boundary cannot express.
            wordPattern =
                QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(searchText) +
                                       QStringLiteral("(?!\\w)"),
                                   QRegularExpression::UseUnicodePropertiesOption);
            wordPatternText = searchText;
        }
        return wordPattern.match(text).hasMatch();
    }
    return text.contains(searchText,
                         ui.checkBoxCaseSensitivity->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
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
