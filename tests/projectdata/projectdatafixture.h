#pragma once

#include "../newdoc/docfixture.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

// A new document (the persons Bauherr, Bauleitung and Architekt with ids 1-3) with one
// company, one more person and a snapshot copy that a locked report keeps.
namespace ProjectDataFixture
{

inline std::unique_ptr<KQRDocument> create()
{
    auto doc = std::make_unique<KQRDocument>();
    if (!doc->createDocument())
        return nullptr;
    KQRSqlTableModel *persons = doc->modelCompany1();
    KQRSqlTableModel *companies = doc->modelCompany2();
    const int person = doc->appendCompany1(QStringLiteral("Statiker"));
    persons->setData(person, QStringLiteral("lastname"), QStringLiteral("Kraft"));
    const int company = doc->appendCompany2();
    companies->setData(company, QStringLiteral("company"), QStringLiteral("Stein GmbH"));
    companies->setData(company, QStringLiteral("type"), QStringLiteral("Maurer"));
    if (!persons->submitAll() || !companies->submitAll())
        return nullptr;
    // A copy of the company kept for a locked report.
    if (!DocFixture::exec(QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, "
                                         "company, street, plz, city, telephone, "
                                         "telefax, mobile, email, pos) VALUES (6, -2, 'Maurer', '', '', "
                                         "'Stein GmbH', '', '', '', '', '', '', "
                                         "'', 7)")) ||
        !DocFixture::exec(
            QStringLiteral("UPDATE id_generator SET id_counter = 6 WHERE id_table = 'company'")))
        return nullptr;
    persons->select();
    companies->select();
    return doc;
}

inline QStringList companies(const QString &where = QStringLiteral("1"))
{
    return DocFixture::rows(
        QStringLiteral(
            "SELECT id, category, type, firstname, lastname, company, plz, pos FROM company WHERE %1 "
            "ORDER BY id")
            .arg(where));
}

} // namespace ProjectDataFixture
