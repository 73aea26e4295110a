#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One step of the schema upgrade: a guard on the table information and what runs when it holds.
struct UpgradeStep {
    enum Guard {
        ColumnMissing,      // column not in the table's column map
        TableMissing,       // table not in the table information
        ColumnDefinitionIs, // column present; its definition, read anew, equals `definition`
    };
    enum Conversion { NoConversion, DateRebuild, WorkforceConversion, MaterialConversion };
    enum Sets { FormatUpgraded = 1, Extension = 2, PhotoLink = 4 };

    int number;
    Guard guard;
    QString table;
    QString column;
    bool requiresTable; // a missing table ends the upgrade as a failure, without a message
    QStringList statements;
    Conversion conversion;
    int sets;
    QString definition; // for ColumnDefinitionIs

    // The upgrade steps, oldest format first.
    static const std::vector<UpgradeStep> &all();
};
