/*
 * Exposes a KQRDocument to scripts as the global object document, and each of its SQL table models
 * as a KQRScriptSqlTableModel adapter that reads and writes cells by row or by record id,
 * converting stored values into script values. KQRScriptDocument hands out adapters through wrap,
 * which parents them to itself and records the underlying model. A rollback of the script's
 * transactions can then revert and reselect every model the script touched. The script's count of
 * open transactions is kept apart from the document's own, and the destructor closes whatever the
 * script left open once the engine frees the object.
 */
#include "script/kqrscriptdocument.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/clock.h"
#include "printlib/scriptenv/scriptenv.h"

#include <QDate>
#include <QLocale>
#include <QScriptEngine>

// Nulls and invalid values become script null, bool and 32-bit numbers become numbers, and dates
// and times become ISO 8601 text such as yyyy-MM-dd. Any other type, unsigned 64-bit included,
// falls back to its string form; the engine argument is not used.
QScriptValue KQRScriptSqlTableModel::toScript(QScriptEngine *engine, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QScriptValue(QScriptValue::NullValue);
    switch (value.userType()) {
    case QMetaType::Bool:
        return QScriptValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        return QScriptValue(value.toDouble());
    case QMetaType::LongLong: {
        // A double holds every integer up to 2^53 exactly; wrapping to 32 bits would
        // corrupt ids and sizes a script reads and writes back.
        const qlonglong v = value.toLongLong();
        // Both bounds are exclusive, so 2^53 itself and anything larger, e.g. 9007199254740993,
        // reaches the script as decimal text instead of a number.
        if (v > -(1LL << 53) && v < (1LL << 53))
            return QScriptValue(double(v));
        return QScriptValue(value.toString());
    }
    case QMetaType::QString:
        return QScriptValue(value.toString());
    case QMetaType::QDate:
        return QScriptValue(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return QScriptValue(value.toTime().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return QScriptValue(value.toDateTime().toString(Qt::ISODate));
    default:
        Q_UNUSED(engine);
        return QScriptValue(value.toString());
    }
}

// SQL models load rows in batches; fetching until canFetchMore is false makes the count cover the
// whole table rather than only the rows loaded so far.
int KQRScriptSqlTableModel::rowCount()
{
    while (model->canFetchMore())
        model->fetchMore();
    return model->rowCount();
}

int KQRScriptSqlTableModel::rowById(int id)
{
    return model->rowById(id);
}

int KQRScriptSqlTableModel::fieldIndex(const QString &column)
{
    return model->fieldIndex(column);
}

// Reads the EditRole value, so the script sees the stored data rather than display formatting; an
// unknown column or a row outside the model's rowCount yields null instead of an invalid index.
QScriptValue KQRScriptSqlTableModel::data(int row, const QString &column)
{
    const int col = model->fieldIndex(column);
    if (row < 0 || col < 0 || row >= model->rowCount())
        return QScriptValue(QScriptValue::NullValue);
    return toScript(engine(), model->data(model->index(row, col), Qt::EditRole));
}

// Returns false without touching the model when the column is unknown, the row is out of range or
// the text does not parse as the column's type; otherwise the model's own setData decides the
// result.
bool KQRScriptSqlTableModel::setData(int row, const QString &column, const QVariant &value)
{
    const int col = model->fieldIndex(column);
    if (row < 0 || col < 0 || row >= model->rowCount())
        return false;
    if (!fitsColumn(value, model->columnType(col)))
        return false; // never stored as an empty value in its place
    return model->setData(model->index(row, col), value, Qt::EditRole);
}

bool KQRScriptSqlTableModel::fitsColumn(const QVariant &value, QVariant::Type type)
{
    // Only string values are checked, and blank text is accepted. For numeric, date and time
    // columns the trimmed text must convert to that type and not come out null, e.g. " 42 " passes
    // for an Int column while "12abc" fails. Every other column type accepts any text.
    if (value.userType() != QMetaType::QString)
        return true;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    switch (type) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QVariant::Date:
    case QVariant::Time:
    case QVariant::DateTime: {
        QVariant v(text);
        return v.convert(int(type)) && !v.isNull();
    }
    default:
        return true;
    }
}

QScriptValue KQRScriptSqlTableModel::dataById(int id, const QString &column)
{
    // Both by-id variants resolve the row first and then reuse the row-based checks, so whatever
    // row number rowById returns is range-checked there.
    return data(model->rowById(id), column);
}

bool KQRScriptSqlTableModel::setDataById(int id, const QString &column, const QVariant &value)
{
    return setData(model->rowById(id), column, value);
}

bool KQRScriptSqlTableModel::submitAll()
{
    // isDirty is read before submitting because a successful submit clears the pending changes;
    // the modified flag is set only when something was actually written.
    const bool changes = model->isDirty();
    const bool ok = model->submitAll();
    // What a script stores (a report imported from the device) is unsaved work like an edit:
    // closing must ask before the working copy with it is dropped.
    if (ok && changes)
        doc_modified = true;
    return ok;
}

bool KQRScriptSqlTableModel::revertAll()
{
    // Discards pending edits; the result is true whatever state the model was in.
    model->revertAll();
    return true;
}

// --- document

void KQRScriptDocument::setupScriptEngine(KQRDocument *document, QScriptEngine *engine)
{
    print::scriptenv::installObjectView(engine);
    // With ScriptOwnership the engine deletes this KQRScriptDocument when it is garbage collected
    // or the engine is destroyed, and that deletion runs the destructor's rollback of transactions
    // the script left open.
    engine->globalObject().setProperty("document",
                                       print::scriptenv::scriptObject(engine, new KQRScriptDocument(document),
                                                                      QScriptEngine::ScriptOwnership));
}

QObject *KQRScriptDocument::wrap(KQRSqlTableModel *model)
{
    if (!model)
        return nullptr;
    // Every call makes a new adapter parented to this object, so adapters live as long as it does.
    // The hash is keyed by the model pointer, so wrapping one model twice records it once, and the
    // QPointer turns null if the model is destroyed meanwhile.
    touchedModels.insert(model, model);
    return new KQRScriptSqlTableModel(model, this);
}

KQRScriptDocument::~KQRScriptDocument()
{
    if (openTransactions == 0 || !doc)
        return;
    // Example: a script that began two transactions and ended one leaves openTransactions at 1, so
    // one rollback is issued and the touched models are reloaded once after the loop.
    while (openTransactions > 0) {
        --openTransactions;
        doc->rollbackTransaction();
    }
    reloadTouchedModels();
}

void KQRScriptDocument::reloadTouchedModels()
{
    // Models deleted since they were wrapped are skipped; revertAll drops cached edits and select
    // rereads the rows, so each model shows the database state after the rollback.
    for (const QPointer<KQRSqlTableModel> &model : qAsConst(touchedModels)) {
        if (!model)
            continue;
        model->revertAll();
        model->select();
    }
}

QObject *KQRScriptDocument::modelMeta()
{
    return wrap(doc->modelMeta());
}
QObject *KQRScriptDocument::modelKqr()
{
    return wrap(doc->modelKqr());
}
QObject *KQRScriptDocument::modelCompany1()
{
    return wrap(doc->modelCompany1());
}
int KQRScriptDocument::appendCompany1()
{
    // The document call is given an empty string; scripts cannot pass a value for it.
    return doc->appendCompany1(QString(""));
}
QObject *KQRScriptDocument::modelCompany2()
{
    return wrap(doc->modelCompany2());
}
int KQRScriptDocument::appendCompany2()
{
    return doc->appendCompany2();
}
QObject *KQRScriptDocument::modelEntryAll()
{
    return wrap(doc->modelEntryAll());
}
int KQRScriptDocument::appendEntry()
{
    return doc->appendEntry();
}

// Each expansion defines the model getter and the append method for one entry sub-table, both
// forwarding the entry id to the document method with the same suffix.
#define WL_ENTRY_MODEL(Name)                                                                                 \
    QObject *KQRScriptDocument::modelEntry##Name(int entryId)                                                \
    {                                                                                                        \
        return wrap(doc->modelEntry##Name(entryId));                                                         \
    }                                                                                                        \
    int KQRScriptDocument::appendEntry##Name(int entryId)                                                    \
    {                                                                                                        \
        return doc->appendEntry##Name(entryId);                                                              \
    }
WL_ENTRY_MODEL(Attendee)
WL_ENTRY_MODEL(Workforce)
WL_ENTRY_MODEL(Delay)
WL_ENTRY_MODEL(Obstruction)
WL_ENTRY_MODEL(Dfcy)
WL_ENTRY_MODEL(Acceptance)
WL_ENTRY_MODEL(Directive)
WL_ENTRY_MODEL(Auxiliaryservice)
WL_ENTRY_MODEL(Constructionmeasure)
WL_ENTRY_MODEL(Constructionmaterial)
WL_ENTRY_MODEL(Scheduleddelivery)
WL_ENTRY_MODEL(TelephoneNotice)
WL_ENTRY_MODEL(Concern)
WL_ENTRY_MODEL(Equipment)
#undef WL_ENTRY_MODEL

QObject *KQRScriptDocument::modelEntryTimeRecording(int entryId)
{
    return wrap(doc->modelEntryTimeRecording(entryId));
}
int KQRScriptDocument::appendEntryTimeRecording(int entryId, int workforceId)
{
    return doc->appendEntryTimeRecording(entryId, workforceId);
}

// Photo rows are appended with today's date from Clock, so scripts supply only the caption and the
// image id.
#define WL_PHOTO_MODEL(N)                                                                                    \
    QObject *KQRScriptDocument::modelEntryPhoto##N(int entryId)                                              \
    {                                                                                                        \
        return wrap(doc->modelEntryPhoto##N(entryId));                                                       \
    }                                                                                                        \
    int KQRScriptDocument::appendEntryPhoto##N(int entryId, const QString &caption, int imageId)             \
    {                                                                                                        \
        return doc->appendEntryPhoto##N(entryId, Clock::today(), caption, imageId);                          \
    }
WL_PHOTO_MODEL(1)
WL_PHOTO_MODEL(2)
WL_PHOTO_MODEL(3)
WL_PHOTO_MODEL(4)
WL_PHOTO_MODEL(5)
#undef WL_PHOTO_MODEL

int KQRScriptDocument::createImage(const QString &path)
{
    return doc->createImage(path);
}

bool KQRScriptDocument::deleteImage(int id)
{
    return doc->deleteImage(id);
}

QScriptValue KQRScriptDocument::getImageMetadata(int id)
{
    // The object is created before the lookup, so a failed lookup still returns an empty object
    // rather than null. Each metadata value goes through toScript, so dates arrive as ISO text.
    QScriptValue o = engine()->newObject();
    QMap<QString, QVariant> meta;
    if (doc->getImageMetadata(id, meta)) {
        for (auto it = meta.cbegin(); it != meta.cend(); ++it)
            o.setProperty(it.key(), KQRScriptSqlTableModel::toScript(engine(), it.value()));
    }
    return o;
}

QString KQRScriptDocument::getImagePath(int id)
{
    return doc->getImageTempPath(id);
}
QString KQRScriptDocument::getImageThumbnailPath(int id)
{
    return doc->getImageThumbnailTempPath(id);
}
QString KQRScriptDocument::getImagePath4Upload(int id)
{
    return doc->getImageTempPath4Upload(id);
}
QString KQRScriptDocument::getImageThumbnailPath4Upload(int id)
{
    return doc->getImageThumbnailTempPath4Upload(id);
}
QString KQRScriptDocument::getFreeTempFile(const QString &suffix)
{
    const QString path = doc->getFreeTempFile(suffix);
    doc->setPhotoAlbumPageFile(path);
    return path;
}
QString KQRScriptDocument::getPhotoAlbumDir()
{
    return doc->getPhotoAlbumDir();
}
QString KQRScriptDocument::getPhotoAlbumFileName()
{
    return doc->getPhotoAlbumFileName();
}
QString KQRScriptDocument::getPhotoAlbumFileSuffix()
{
    return doc->getPhotoAlbumFileSuffix();
}
int KQRScriptDocument::getPhotoAlbumPhotosPerPage()
{
    return doc->getPhotoAlbumPhotosPerPage();
}
void KQRScriptDocument::setPhotoAlbumPageCnt(int count)
{
    doc->setPhotoAlbumPageCnt(count);
}
int KQRScriptDocument::checkPhotoAlbumEntryId(int id)
{
    // Returned as 1 or 0 instead of a bool.
    return doc->checkPhotoAlbumEntryId(id) ? 1 : 0;
}
void KQRScriptDocument::beginTransaction()
{
    if (doc->beginTransaction())
        ++openTransactions;
    else
        doc->rollbackTransaction(); // the level counted by the document closes at once
}
bool KQRScriptDocument::endTransaction()
{
    if (openTransactions == 0)
        return false;
    // The counter is lowered before committing, so a failed commit still closes this level. The
    // touched models are reloaded only when the outermost level fails, because after an inner
    // failure an enclosing transaction is still open.
    --openTransactions;
    const bool ok = doc->endTransaction();
    if (!ok && openTransactions == 0)
        reloadTouchedModels();
    return ok;
}
void KQRScriptDocument::rollbackTransaction()
{
    if (openTransactions == 0)
        return;
    --openTransactions;
    doc->rollbackTransaction();
    // Rolling back an inner level leaves the outer one open, so the models are reloaded only after
    // the last level closes.
    if (openTransactions == 0)
        reloadTouchedModels();
}

QString KQRScriptDocument::getTranslation(int which)
{
    // Numbers 1 to 3 pick fixed translatable texts; any other number gives an empty string.
    switch (which) {
    case 1:
        return tr("zur&uumlck");
    case 2:
        return tr("weiter");
    case 3:
        return tr("Fotoalbum: ");
    default:
        return QString("");
    }
}

QString KQRScriptDocument::number2Locale(double value)
{
    // Uses the default QLocale with exactly two decimals, e.g. 1234.5 gives "1,234.50" under an
    // English locale.
    return QLocale().toString(value, 'f', 2);
}
