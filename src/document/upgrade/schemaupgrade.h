#pragma once

#include "document/upgrade/schemainfo.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStringList>

struct UpgradeStep;

// Brings a document database of any older format to the current schema, in place.
// Every step runs inside one transaction: either the whole upgrade is committed, or the
// database is left exactly as it was. Shows nothing itself; the caller reports.
class SchemaUpgrade
{
    Q_DECLARE_TR_FUNCTIONS(SchemaUpgrade)
public:
    enum Result { Succeeded, SqlError, RequiredTableMissing };

    explicit SchemaUpgrade(const QSqlDatabase &db);

    // Runs the steps against `tables`, the table information read before.
    Result run(const TablesInfo &tables);

    // Valid after run(): what the upgrade changed.
    bool formatUpgraded() const { return m_sets & FormatUpgradedBit; }
    // The structure was extended for the mobile app; the closing warning is due.
    bool structureExtended() const { return m_closingWarning; }
    // The photo-link columns were added; the photo link migration must run.
    bool photoLinksAdded() const { return m_sets & PhotoLinkBit; }
    // Error text of the failed statement (empty for Succeeded and RequiredTableMissing).
    QString errorText() const { return m_errorText; }
    // Numbers of the steps that ran, in order.
    QList<int> stepsRun() const { return m_stepsRun; }
    // Every statement executed, for diagnostics.
    QStringList statements() const { return m_statements; }

    static QString closingWarningTitle();
    static QString closingWarningText(bool inSyncList);

private:
    enum { FormatUpgradedBit = 1, ExtensionBit = 2, PhotoLinkBit = 4 };

    Result runSteps(TablesInfo &info);
    // Whether a step would run (or find a table missing) on a file with these tables.
    bool anyStepDue(const TablesInfo &tables);
    bool guardHolds(const UpgradeStep &step, TablesInfo &info);
    bool exec(const QString &sql);
    bool fail(const class QSqlQuery &query);
    bool rebuildProgressDate();
    bool convertWorkforce();
    bool convertMaterial();

    QSqlDatabase m_db;
    int m_sets = 0;
    bool m_closingWarning = false;
    QString m_errorText;
    QList<int> m_stepsRun;
    QStringList m_statements;
};
