#pragma once

#include "../lists/listfixture.h"

// Tasks, measures, deliveries and materials on the reports and companies of the list fixture
// (10 "Alpha Bau" Rohbau, 12 "Zeta GmbH", 14 the person Meier of Alpha Bau, 999 deleted).
namespace MemberFixture
{
inline bool fill()
{
    QSqlQuery q(CWkPrintout::database());
    const auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        qWarning("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    };
    const QStringList rows = {
        // tasks: directives, a blank one, one without and one with a deleted company, a service
        "INSERT INTO entry_task VALUES (1, 1, 1, ' Weisung A ', 10, 1)",
        "INSERT INTO entry_task VALUES (2, 2, 1, '   ', 10, 2)",
        "INSERT INTO entry_task VALUES (3, 3, 1, 'Weisung ohne', NULL, 3)",
        "INSERT INTO entry_task VALUES (4, 2, 1, 'Weisung Person', 14, 4)",
        "INSERT INTO entry_task VALUES (5, 1, 2, 'Zusatz A', 12, 5)",
        "INSERT INTO entry_task VALUES (6, 4, 1, 'Weisung weg', 999, 6)",
        // measures
        "INSERT INTO entry_constructionmeasure VALUES (1, 1, 'Betonage', '08:00:00', '10:30:00', 10, "
        "'Achse 3', NULL, 1)",
        "INSERT INTO entry_constructionmeasure VALUES (2, 2, 'Abriss', '00:00:00', '10:30:00', NULL, '', "
        "'KKS-7', 2)",
        "INSERT INTO entry_constructionmeasure VALUES (3, 3, ' ', '08:00:00', '09:00:00', 10, '', '', 3)",
        // deliveries: one with all texts empty, one without company
        "INSERT INTO entry_scheduleddelivery VALUES (1, 1, 'N', 'B', '2026-02-20', 14, '', "
        "'docs/plan_A_3.pdf', 1)",
        "INSERT INTO entry_scheduleddelivery VALUES (2, 2, '', '', '2026-02-21', 10, 'per Post', NULL, 2)",
        "INSERT INTO entry_scheduleddelivery VALUES (3, 3, '', '', '', NULL, '', NULL, 3)",
        "INSERT INTO entry_scheduleddelivery VALUES (4, 3, '', 'C', '', NULL, 'an Bauherr', '', 4)",
        // materials
        "INSERT INTO entry_constructionmaterial VALUES (1, 1, 'Beton', 12.5, 'm³', 'gepumpt', 12, 0, '', '', "
        "'', NULL, 1)",
        "INSERT INTO entry_constructionmaterial VALUES (2, 2, 'Kies', NULL, 't', '', NULL, 15, 'trocken', "
        "'Lage 1', 'Notiz', 'Plan_0042.pdf', 2)",
        "INSERT INTO entry_constructionmaterial VALUES (3, 3, '  ', 3, 't', '', 10, 0, '', '', '', NULL, 3)",
    };
    for (const QString &sql : rows)
        if (!run(sql))
            return false;
    return true;
}

inline bool open(const QString &path)
{
    return ListFixture::open(path) && fill();
}
} // namespace MemberFixture
