/*
 * Reads and writes settings held as key/value rows of the document's meta model, matched on the
 * key column's edit value after all rows are fetched. Writes go through the model and are
 * submitted at once, and the result of that submit is what the setters return.
 */
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"

namespace
{
const QString Key = QStringLiteral("key");
const QString Value = QStringLiteral("value");

int firstRowWithKey(KQRSqlTableModel *meta, const QString &key)
{
    if (!meta)
        return -1;
    meta->fetch_all();
    const int rows = meta->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (meta->data(row, Key, Qt::EditRole).toString() == key)
            return row;
    }
    return -1;
}
} // namespace

// Scans every row instead of stopping at the first, so of several file-version rows the last one
// wins; with none, file_version keeps the value it had.
void KQRDocument::getFileVersion()
{
    if (!model_meta)
        return;
    model_meta->fetch_all();
    const int rows = model_meta->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (model_meta->data(row, Key, Qt::EditRole).toString() == KQRDocumentSchema::MetaFileVersion)
            file_version = model_meta->data(row, Value, Qt::EditRole).toString();
    }
}

// Changes only rows that already hold the key and never adds one, unlike setNoFileSizeWarning.
bool KQRDocument::setFileVersion(const QString &version)
{
    if (!model_meta)
        return false;
    model_meta->fetch_all();
    const int rows = model_meta->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (model_meta->data(row, Key, Qt::EditRole).toString() == KQRDocumentSchema::MetaFileVersion)
            model_meta->setData(row, Value, version, Qt::EditRole);
    }
    return model_meta->submitAllReported();
}

// A null model, a missing key and a value that toInt cannot read all give 0.
int KQRDocument::noFileSizeWarning()
{
    const int row = firstRowWithKey(model_meta, KQRDocumentSchema::MetaNoFileSizeWarning);
    return row < 0 ? 0 : model_meta->data(row, Value, Qt::EditRole).toInt();
}

bool KQRDocument::setNoFileSizeWarning()
{
    if (!model_meta)
        return false;
    const int row = firstRowWithKey(model_meta, KQRDocumentSchema::MetaNoFileSizeWarning);
    if (row >= 0)
        model_meta->setData(row, Value, QStringLiteral("1"), Qt::EditRole);
    else
        model_meta->appendRow(
            {{Key, KQRDocumentSchema::MetaNoFileSizeWarning}, {Value, QStringLiteral("1")}});
    return model_meta->submitAllReported();
}

bool KQRDocument::exportedFrom()
{
    return firstRowWithKey(model_meta, KQRDocumentSchema::MetaExportedFrom) >= 0;
}

bool KQRDocument::exportedTo()
{
    return firstRowWithKey(model_meta, KQRDocumentSchema::MetaExportedTo) >= 0;
}
