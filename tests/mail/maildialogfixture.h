#pragma once

#include "../projectdata/projectdatafixture.h"
#include "mail/kqrmaildialog.h"

#include <QPushButton>
#include <QToolButton>

// The mail dialog bound to a new document with the project-data fixture's company lists.
namespace MailFixture
{

inline QPushButton *button(KQRMailDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

inline KQRAdressTableView *lists(KQRMailDialog &dialog)
{
    return dialog.findChild<KQRAdressTableView *>(QStringLiteral("tableViewAddresslist"));
}

inline KQRAdressTableView *items(KQRMailDialog &dialog)
{
    return dialog.findChild<KQRAdressTableView *>(QStringLiteral("tableViewAddresslistItem"));
}

// Adds a list through the add button; importCompanies answers the question that follows.
inline int addList(KQRMailDialog &dialog, ScriptedPrompter &prompter, bool importCompanies)
{
    prompter.answer(importCompanies ? QMessageBox::Yes : QMessageBox::No);
    lists(dialog)->buttonAdd()->click();
    return dialog.currentAddresslistId();
}

// A stored list with entries given as "active|bcc|type|lastname|company|email".
inline int storedList(KQRDocument &doc, const QString &name, const QStringList &entries)
{
    KQRSqlTableModel *lists = doc.modelAddresslist();
    const int row = doc.appendAddresslist();
    lists->setData(row, QStringLiteral("name"), name);
    const int id = lists->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    KQRSqlTableModel *items = doc.modelAddresslistItem(id);
    for (const QString &entry : entries) {
        const QStringList f = entry.split(QLatin1Char('|'));
        const int r = doc.appendAddresslistItem(id);
        items->setData(r, QStringLiteral("active"), f.at(0) == QLatin1String("1"));
        items->setData(r, QStringLiteral("bcc"), f.at(1) == QLatin1String("1"));
        items->setData(r, QStringLiteral("type"), f.at(2));
        items->setData(r, QStringLiteral("lastname"), f.at(3));
        items->setData(r, QStringLiteral("company"), f.at(4));
        items->setData(r, QStringLiteral("email"), f.at(5));
    }
    if (!items->submitAll() || !lists->submitAll())
        return -1;
    return id;
}

// Clicks the list of the id in the list table, as the user does.
inline void chooseList(KQRMailDialog &dialog, KQRDocument &doc, int id)
{
    const int row = doc.modelAddresslist()->rowById(id);
    QMetaObject::invokeMethod(&dialog, "on_tableViewAddresslist_clicked",
                              Q_ARG(QModelIndex, doc.modelAddresslist()->index(row, 1)));
}

inline QStringList storedEntries(const QString &where = QStringLiteral("1"))
{
    return DocFixture::rows(
        QStringLiteral("SELECT addresslist_id, active, bcc, type, lastname, company, email FROM "
                       "addresslist_item WHERE %1 ORDER BY id")
            .arg(where));
}

} // namespace MailFixture
