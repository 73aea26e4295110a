#pragma once

#include "../lists/listfixture.h"

// Machine entries on the reports and companies of the list fixture: a group of three for
// "Alpha Bau" (one of them on the hidden copy of the same name), its case twin alone, a
// group without times, and two entries without a valid company.
namespace EquipmentFixture
{
inline bool fill()
{
    QSqlQuery q(CWkPrintout::database());
    const QStringList rows = {
        "INSERT INTO entry_equipment VALUES (1, 1, 'Bagger', 'Nord', 10, '07:00:00', '16:30:00', 480, 0, '', "
        "'', 1)",
        "INSERT INTO entry_equipment VALUES (2, 2, 'Bagger', 'Süd', 10, NULL, NULL, 0, 30, 'Regen', 'Notiz "
        "A', 2)",
        "INSERT INTO entry_equipment VALUES (3, 3, 'Bagger', 'Süd', 11, '', '', 60, NULL, '', '', 3)",
        "INSERT INTO entry_equipment VALUES (4, 1, 'Kran', '', 12, NULL, NULL, NULL, NULL, '', '', 4)",
        "INSERT INTO entry_equipment VALUES (5, 2, 'Kran', '', 12, NULL, NULL, 0, 0, '', '', 5)",
        "INSERT INTO entry_equipment VALUES (6, 3, 'Walze', 'Ost', NULL, NULL, NULL, 120, 0, '', '', 6)",
        "INSERT INTO entry_equipment VALUES (7, 2, 'Walze', 'Ost', 999, NULL, NULL, 60, 0, '', '', 7)",
        "INSERT INTO entry_equipment VALUES (8, 3, 'Bagger', 'Süd', 13, NULL, NULL, 60, 0, '', '', 8)",
    };
    for (const QString &sql : rows) {
        if (!q.exec(sql)) {
            qWarning("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

inline bool open(const QString &path)
{
    return ListFixture::open(path) && fill();
}
} // namespace EquipmentFixture
