// Reports: appending a new draft report, reading and widening report numbers, and locking.
#include "document/kqrdocument.h"

#include "document/kqrallentrytablemodel.h"
#include "document/kqrsqltablemodel.h"
#include "document/records/entrynumber.h"
#include "document/sqlerrorreport.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace
{
const QString NumberField = QStringLiteral("number");
const QString LockedField = QStringLiteral("locked");
const QString ClassName = QStringLiteral("KQRDocument");
// Text columns of a new report start empty, not NULL.
const QString Empty = QStringLiteral("");
} // namespace

int KQRDocument::entryNumberDigits(const QString &text) const
{
    return EntryNumber::digits(text);
}

int KQRDocument::entryNumberDigits(int row)
{
    return EntryNumber::digits(modelEntryAll()->data(row, NumberField, Qt::EditRole).toString());
}

QString KQRDocument::entryNumberString(int row)
{
    return EntryNumber::cut(modelEntryAll()->data(row, NumberField, Qt::EditRole).toString());
}

QString KQRDocument::externalEntryNumberString(int row)
{
    return EntryNumber::cut(modelExternalEntryNumber()->data(row, NumberField, Qt::EditRole).toString());
}

QChar KQRDocument::entryNumberLetter(int row)
{
    return EntryNumber::letter(entryNumberString(row));
}

int KQRDocument::entryNumberInt(int row)
{
    return EntryNumber::value(entryNumberString(row));
}

int KQRDocument::maxEntryNumber()
{
    KQRSqlTableModel *model = modelEntryAll();
    model->fetch_all();
    // A number's value is that of its leading digits, whatever follows them; the column is
    // looked up once, not for each of years of reports.
    const int column = model->fieldIndex(NumberField);
    int highest = 0;
    // Years of reports: their numbers as stored, where nothing is pending, rather than cell by cell.
    const QVariant::Type type = model->columnType(column);
    if (modelEntryAllTyped()->eachStoredValue(column, [&](const QVariant &stored) {
            // A text read as text stays as it is.
            const int value = type == QVariant::String && stored.userType() == QMetaType::QString
                                  ? EntryNumber::value(*static_cast<const QString *>(stored.constData()))
                                  : EntryNumber::value(KQRSqlTableModel::typedValue(stored, type).toString());
            highest = qMax(highest, value);
        }))
        return highest;
    for (int row = 0; row < model->rowCount(); ++row)
        highest = qMax(highest,
                       EntryNumber::value(model->data(model->index(row, column), Qt::EditRole).toString()));
    return highest;
}

bool KQRDocument::entryNumbersAddDigit(int width)
{
    KQRSqlTableModel *model = modelEntryAll();
    model->fetch_all();
    if (width < 4 || width > 5 || (model->rowCount() > 0 && width == entryNumberDigits(0)))
        return true;

    KQROverrideCursor busy;
    // Stays up without buttons while the numbers are rewritten.
    const auto notice = Prompter::instance()->showNotice(
        nullptr, tr("Umstellung der Datenbank"),
        tr("Der Baubericht Nr. %1 wird angelegt. Die Datenbank wird jetzt auf %2-stellige "
           "Berichtsnummern umgestellt.\nDieser Vorgang kann einige Minuten dauern.")
            .arg(width == 4 ? QStringLiteral("1000") : QStringLiteral("10000"))
            .arg(width));
    QStringList before;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = model->data(row, NumberField, Qt::EditRole).toString();
        before << text;
        model->setData(row, NumberField, QString(QLatin1Char('0') + text), Qt::EditRole);
    }
    if (model->submitAll())
        return true;

    // Nothing was written: put the numbers back so no half-widened list stays pending.
    const QSqlError error = model->lastError();
    for (int row = 0; row < rows && row < model->rowCount(); ++row)
        model->setData(row, NumberField, before.at(row), Qt::EditRole);
    SqlErrorReport::showFailure(error, ClassName, QStringLiteral("entryNumbersAddDigit"));
    return false;
}

int KQRDocument::appendEntry()
{
    KQRSqlTableModel *model = modelEntryAll();
    model->fetch_all();
    const int highest = maxEntryNumber();
    if (highest >= EntryNumber::MaxNumber) {
        Prompter::critical(
            nullptr, tr("Bauberichtnummer ungültig "),
            tr("Sie können keinen Baubericht mit einer Bauberichtnummer größer 99999 anlegen.\n"
               "Reduzieren Sie die höchste Bauberichtnummer oder legen Sie eine neue Datei an."));
        return -1;
    }
    if (highest == 9999 && !entryNumbersAddDigit(5))
        return -1;
    if (highest == 999 && !entryNumbersAddDigit(4))
        return -1;

    const int width =
        model->rowCount() > 0 ? qMax(EntryNumber::MinWidth, entryNumberDigits(0)) : EntryNumber::MinWidth;
    const QString number = EntryNumber::padded(highest + 1, width);

    // A number the predecessor file already used needs the user's consent.
    QString compared = number;
    int comparedWidth = width;
    QString takenIn;
    bool taken = false;
    KQRSqlTableModel *external = modelExternalEntryNumber();
    external->fetch_all();
    for (int row = 0; row < external->rowCount(); ++row) {
        QString previous = externalEntryNumberString(row);
        int digits = EntryNumber::digits(previous);
        if (digits < 0)
            continue;
        for (; digits < comparedWidth; ++digits)
            previous.prepend(QLatin1Char('0'));
        if (digits > comparedWidth) {
            while (EntryNumber::digits(compared) < digits)
                compared.prepend(QLatin1Char('0'));
            comparedWidth = digits;
        }
        if (previous == compared) {
            taken = true;
            takenIn = external->data(row, QStringLiteral("filepath"), Qt::EditRole).toString();
            break;
        }
    }
    if (taken && Prompter::question(nullptr, tr("Warnung"),
                                    tr("Die Nummer %1 ist bereits in der Vorgänger-Datei %2 "
                                       "vergeben!\nNummer trotzdem "
                                       "vergeben?")
                                        .arg(compared, takenIn),
                                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return -1;

    KQRSqlTableModel *project = modelKqr();
    const QString counterField = QStringLiteral("entrycounter");
    const QVariant counter = project->dataById(1, counterField, Qt::EditRole);
    if (counter.isValid()) {
        project->setDataById(1, counterField, counter.toInt() + 1, Qt::EditRole);
        if (!project->submitAll()) {
            const QSqlError error = project->lastError();
            project->setDataById(1, counterField, counter, Qt::EditRole);
            SqlErrorReport::showFailure(error, ClassName, QStringLiteral("appendEntry"));
            return -1;
        }
    }

    const QDateTime now = Clock::now();
    const QHash<QString, QVariant> values{
        {LockedField, 0},
        {QStringLiteral("persistent_document"), QVariant(QVariant::ByteArray)},
        {QStringLiteral("persistent_document_ct"), QVariant(QVariant::String)},
        {NumberField, number + EntryNumber::draftSuffix()},
        {QStringLiteral("inspection_date"), now.date()},
        {QStringLiteral("inspection_time_from"), Clock::now().time()},
        {QStringLiteral("inspection_time_to"), Clock::now().time()},
        {QStringLiteral("env_time"), Clock::now().time()},
        {QStringLiteral("env_weather1"), Empty},
        {QStringLiteral("env_weather2"), Empty},
        {QStringLiteral("env_weather3"), Empty},
        {QStringLiteral("env_temperature"), Empty},
        {QStringLiteral("env_humidity"), Empty},
        {QStringLiteral("progress"), Empty},
        {QStringLiteral("deficiencies"), Empty},
        {QStringLiteral("tests"), Empty},
        {QStringLiteral("interventions"), Empty},
        {QStringLiteral("special_incidents"), Empty},
        {QStringLiteral("notice"), Empty},
        {QStringLiteral("construction_material_sample"), false},
        {QStringLiteral("print_notice"), true},
        {QStringLiteral("print_telephone_notice"), true},
    };
    const int rowsBefore = model->rowCount();
    const int row = model->appendRow(values);
    if (row < 0) {
        // Take back a half-filled row and the counter, so a later submit writes neither. A failed
        // id was reported where it was drawn.
        if (model->rowCount() > rowsBefore)
            model->revertRow(model->rowCount() - 1);
        if (counter.isValid()) {
            project->setDataById(1, counterField, counter, Qt::EditRole);
            project->submitAll();
        }
        return -1;
    }
    return row;
}

bool KQRDocument::lockEntry(int row, bool locked)
{
    KQRSqlTableModel *model = modelEntryAll();
    // As stored: a flag another program wrote as "true" or "" reads as no number, and would
    // come back as NULL.
    const QVariant oldLocked = model->storedValue(row, LockedField);
    const QVariant oldNumber = model->storedValue(row, NumberField);

    // The flag, the number and the snapshots go to the file together or not at all.
    beginTransaction();
    model->setData(row, LockedField, locked ? 1 : 0, Qt::EditRole);
    entrySetNumberText(row);
    QSqlError error;
    QString failedIn = QStringLiteral("lockEntry");
    bool ok = lockCompanyRecords4lockedEntry(row, &error);
    if (!ok)
        failedIn = QStringLiteral("lockCompanyRecords4lockedEntry");
    if (ok && !model->submitAll()) {
        ok = false;
        error = model->lastError();
    }
    if (ok) {
        if (endTransaction())
            return true;
        // The commit failed and was rolled back already.
        error = db.lastError();
        if (error.type() == QSqlError::NoError)
            error = QSqlError(QStringLiteral("COMMIT TRANSACTION failed"), QString(),
                              QSqlError::TransactionError);
        failedIn = QStringLiteral("lockEntry");
    } else {
        rollbackTransaction();
    }
    model->setStoredValue(row, LockedField, oldLocked);
    model->setStoredValue(row, NumberField, oldNumber);
    reselectAfterRollback(row);
    // A failed id was reported where it was drawn; database refusals are reported here.
    if (error.type() != QSqlError::NoError)
        SqlErrorReport::showFailure(error, ClassName, failedIn);
    return false;
}
