/*
 * Runs the steps of UpgradeStep::all() in order against one connection, inside a single exclusive
 * transaction that is rolled back on any failure. run() resets the state of the run and asks
 * anyStepDue() whether anything would happen. runSteps() then checks each step's guard, executes
 * its statements and optional row conversion through exec(), and collects the step's bits into
 * m_sets. exec() records every statement and, through fail(), keeps the error text of the
 * statement that failed.
 */
#include "document/upgrade/schemaupgrade.h"

#include "document/upgrade/upgradestep.h"

#include <QSqlError>
#include <QSqlQuery>

SchemaUpgrade::SchemaUpgrade(const QSqlDatabase &db) : m_db(db)
{
}

SchemaUpgrade::Result SchemaUpgrade::run(const TablesInfo &tables)
{
    // Reset first so the getters describe only this run, even when the object is used again.
    m_sets = 0;
    m_closingWarning = false;
    m_errorText.clear();
    m_stepsRun.clear();
    m_statements.clear();

    // A file of this version is not written to: its working copy may still be being copied.
    if (!anyStepDue(tables))
        return Succeeded;
    // DDL is transactional in SQLite: a failure anywhere leaves the file as it was,
    // so a half-converted working copy can never be taken up by a later open.
    if (!exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")))
        return SqlError;
    // A copy, because guardHolds() may replace the map with table information read anew.
    TablesInfo info = tables;
    const Result result = runSteps(info);
    if (result != Succeeded) {
        QSqlQuery rollback(m_db);
        rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        // After a rollback nothing changed in the file, so the flags are cleared; errorText(),
        // stepsRun() and statements() still show what was tried.
        m_sets = 0;
        m_closingWarning = false;
        return result;
    }
    // A failed commit is rolled back as well and reported as SqlError, with the commit's error
    // text kept.
    if (!exec(QStringLiteral("COMMIT TRANSACTION"))) {
        QSqlQuery rollback(m_db);
        rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        m_sets = 0;
        return SqlError;
    }
    return Succeeded;
}

bool SchemaUpgrade::anyStepDue(const TablesInfo &tables)
{
    TablesInfo info = tables;
    for (const UpgradeStep &step : UpgradeStep::all()) {
        // A missing required table also counts as due, so runSteps() can report
        // RequiredTableMissing instead of run() returning Succeeded.
        if ((step.requiresTable && !info.contains(step.table)) || guardHolds(step, info))
            return true;
    }
    return false;
}

SchemaUpgrade::Result SchemaUpgrade::runSteps(TablesInfo &info)
{
    bool imageCountAdded = false;
    for (const UpgradeStep &step : UpgradeStep::all()) {
        if (step.requiresTable && !info.contains(step.table))
            return RequiredTableMissing;
        if (!guardHolds(step, info))
            continue;
        m_stepsRun.append(step.number);
        for (const QString &sql : step.statements) {
            if (!exec(sql))
                return SqlError;
        }
        bool ok = true;
        switch (step.conversion) {
        case UpgradeStep::NoConversion:
            break;
        case UpgradeStep::DateRebuild:
            ok = rebuildProgressDate();
            break;
        case UpgradeStep::WorkforceConversion:
            ok = convertWorkforce();
            break;
        case UpgradeStep::MaterialConversion:
            ok = convertMaterial();
            break;
        }
        if (!ok)
            return SqlError;
        m_sets |= step.sets;
        // Step 53 alone raises the closing warning even without the extension bit.
        if (step.number == 53)
            imageCountAdded = true;
    }
    m_closingWarning = imageCountAdded || (m_sets & ExtensionBit);
    return Succeeded;
}

bool SchemaUpgrade::guardHolds(const UpgradeStep &step, TablesInfo &info)
{
    switch (step.guard) {
    case UpgradeStep::ColumnMissing:
        return !info.value(step.table).contains(step.column);
    case UpgradeStep::TableMissing:
        return !info.contains(step.table);
    case UpgradeStep::ColumnDefinitionIs:
        if (!info.value(step.table).contains(step.column))
            return false;
        // Columns added by the steps before are in the file now; later guards see them.
        if (!m_stepsRun.isEmpty())
            info = SchemaInfo::readTables(m_db);
        return info.value(step.table).value(step.column) == step.definition;
    }
    return false;
}

bool SchemaUpgrade::exec(const QString &sql)
{
    QSqlQuery query(m_db);
    m_statements.append(sql);
    if (!query.exec(sql))
        return fail(query);
    return true;
}

bool SchemaUpgrade::fail(const QSqlQuery &query)
{
    m_errorText = query.lastError().text();
    // A driver that gives no text still yields a message, so a failed statement never leaves
    // errorText() empty.
    if (m_errorText.trimmed().isEmpty())
        m_errorText = QStringLiteral("SQL Error");
    return false;
}

QString SchemaUpgrade::closingWarningTitle()
{
    return tr("Datei-Warnung");
}

QString SchemaUpgrade::closingWarningText(bool inSyncList)
{
    // The first text asks the user to update the mobile app now; the second says what to do if
    // syncing is wanted later.
    if (inSyncList)
        return tr("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt wurde.\n"
                  "Die Struktur des Dokuments wird jetzt erweitert.\n"
                  "Für dieses Dokument ist die Synchronisation mit einem mobilen Endgerät eingeschaltet.\n"
                  "Um eine fehlerfreie Synchronisation zu gewährleisten, müssen Sie auf dem mobilen Endgerät "
                  "die neueste Version der Werkolog-App installieren!\n");
    return tr("Sie öffnen ein Dokument, das mit einer früheren Programmversion erstellt wurde.\n"
              "Die Struktur des Dokuments wird jetzt erweitert.\n"
              "Wenn Sie das Dokument mit einem mobilen Endgerät synchronisieren wollen, müssen Sie auf dem "
              "mobilen Endgerät die neueste Version der Werkolog-App installieren!\n");
}
