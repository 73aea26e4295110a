// Completion lists: the editor command, ids for the exchange with the mobile app, and the
// exchange file itself after open, save, new and close.
#include "app/kqrmainwindow.h"

#include "document/kqrsqltablemodel.h"
#include "text/editor/completereditor.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"

#include <QHash>
#include <QMetaObject>
#include <QSettings>

namespace
{
struct SyncFields {
    int registerIndex;
    bool rewrite;
    QStringList fields;
};

const QHash<int, SyncFields> &syncFieldTable()
{
    static const QHash<int, SyncFields> table = {
        {0, {1, false, {"comment"}}},
        {1, {2, false, {"description"}}},
        {2, {2, false, {"description"}}},
        {3, {2, false, {"description", "roomname", "roombook_number"}}},
        {4, {0, false, {"description"}}},
        {5, {0, false, {"comment"}}},
        {6, {2, false, {"comment"}}},
        {7, {2, false, {"comment"}}},
        {8, {3, true, {"description"}}},
        {9, {4, true, {"description"}}},
        {10, {3, true, {"description", "location", "kks"}}},
        {11, {5, false, {"workflow", "material", "unit", "note", "conditions", "process"}}},
        {12, {6, false, {"comment", "deliveryindex", "deliverynumber"}}},
        {19, {1, false, {"comment"}}},
        {20, {4, true, {"description"}}},
        {21, {2, false, {"description"}}},
        {23, {1, false, {"person_type"}}},
        {24, {7, false, {"operating_zone", "equipment", "comment", "downtime_reasons"}}},
        {25, {3, true, {"comment"}}},
        {26, {5, false, {"comment"}}},
    };
    return table;
}
} // namespace

void KQRMainWindow::on_actionVorschlagtexte_triggered()
{
    ensureCompleterIds();
    CompleterEditor dialog(this);
    dialog.setObjectName(QStringLiteral("completerEditor"));
    for (KQRCompleter *c : findChildren<KQRCompleter *>())
        c->writeSettings(true);
    if (dialog.exec() == QDialog::Accepted)
        refreshCompleters();
}

void KQRMainWindow::refreshCompleters()
{
    for (KQRCompleterLineEdit *e : findChildren<KQRCompleterLineEdit *>())
        e->createCompleter();
    for (KQRCompleter *c : findChildren<KQRCompleter *>())
        c->updateStatus();
}

void KQRMainWindow::initCompleters4Sync()
{
    // The factory lists of a language chosen since the completers were made.
    CompleterEditor::resetToDefaults(true);
    // One settings object for all lists; a list whose ids are known is not written again.
    QSettings settings;
    for (KQRCompleter *c : findChildren<KQRCompleter *>()) {
        if (c->registerIndex() == 3 && c->tableId == 14 && (c->columnId == 6 || c->columnId == 9))
            c->resetCompleterRegIdx(4, settings);
        else if (c->registerIndex() == 4 && c->tableId == 14 && c->columnId == 7)
            c->resetCompleterRegIdx(3, settings);
        c->readSettings(settings);
        if (!c->hasStoredTableId)
            c->writeSettings(false);
    }
    const auto &table = syncFieldTable();
    bool models = false;
    for (KQRSqlTableModel *model : findChildren<KQRSqlTableModel *>()) {
        const auto it = table.constFind(int(model->getTableType()));
        if (it == table.constEnd())
            continue;
        models = true;
        for (const QString &field : it->fields) {
            const int column = model->fieldIndex(field);
            KQRCompleter::storeIds(
                settings, it->registerIndex, model->objectName(), int(model->getTableType()),
                model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), column, it->rewrite);
        }
    }
    // Without a document there are no report tables yet; their lists follow with the first one.
    m_completerIdsDone = models;
}

void KQRMainWindow::ensureCompleterIds()
{
    if (!m_completerIdsDone)
        initCompleters4Sync();
}

bool KQRMainWindow::syncCompleterTexts()
{
    // Only an exchange that runs needs the ids (it runs while documents are synchronised).
    if (!completerExchange.hasSyncedDocuments || completerExchange.hasSyncedDocuments())
        ensureCompleterIds();
    completerExchange.messageParent = this;
    return completerExchange.syncCompleterTexts();
}

bool KQRMainWindow::createCompleterXMLFile()
{
    ensureCompleterIds();
    return completerExchange.createCompleterXMLFile();
}

bool KQRMainWindow::deleteCompleterXMLFile()
{
    return completerExchange.deleteCompleterXMLFile();
}
