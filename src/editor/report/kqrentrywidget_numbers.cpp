// Creating, inserting, renumbering, copying and deleting reports.
#include "editor/report/kqrentrywidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/report/kqrentryinsertdialog.h"
#include "editor/report/kqrentrynumberdialog.h"
#include "platform/prompter.h"

namespace
{
const QString IdField = QStringLiteral("id");
const QString NumberField = QStringLiteral("number");

// Counts digits from the start: "007B" gives 3, while "B7" and the empty string give 0.
int leadingDigits(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    return n;
}

// Upper-cases the number and appends the letter, if any, in its own case: "12" with 'b' gives
// "12b"; a letter of 0 adds nothing.
template <class Dialog> QString chosenNumber(Dialog &dialog)
{
    QString chosen = dialog.getEntryNumber().toUpper();
    if (dialog.getEntryLetter() != 0)
        chosen += QLatin1Char(dialog.getEntryLetter());
    return chosen;
}
} // namespace

// Checks this file's reports, skipping skipRow, then the numbers of predecessor files. A duplicate
// in this file is refused with a message; the first match in a predecessor asks, and Yes lets the
// number through.
bool KQREntryWidget::numberIsFree(const QString &chosen, int skipRow, QWidget *questionParent)
{
    const int n = rowCount();
    for (int row = 0; row < n; ++row) {
        if (row != skipRow && document->entryNumberString(row) == chosen) {
            Prompter::critical(this, tr("Fehler"), tr("Die Nummer %1 ist bereits vergeben!").arg(chosen));
            return false;
        }
    }
    KQRSqlTableModel *external = document->modelExternalEntryNumber();
    external->fetch_all();
    for (int row = 0; row < external->rowCount(); ++row) {
        if (document->externalEntryNumberString(row) != chosen)
            continue;
        const QString path = external->data(row, QStringLiteral("filepath"), Qt::EditRole).toString();
        return Prompter::question(questionParent, tr("Warnung"),
                                  tr("Die Nummer %1 ist bereits in der Vorgänger-Datei %2 vergeben!\nNummer "
                                     "trotzdem vergeben?")
                                      .arg(chosen, path),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return true;
}

void KQREntryWidget::raiseCounter(const QString &chosen)
{
    bool isNumber = false;
    // toUInt fails on anything but digits and gives 0. So "15" raises a counter of 12 to 15, while
    // "12B" changes it only if the counter is below 0. The counter sits on row id 1 and is written
    // by the callers.
    const int value = int(chosen.toUInt(&isNumber));
    KQRSqlTableModel *kqr = document->modelKqr();
    const int counter = kqr->dataById(1, QStringLiteral("entrycounter"), Qt::EditRole).toInt();
    if (counter < (isNumber ? value : 0))
        kqr->setDataById(1, QStringLiteral("entrycounter"), value, Qt::EditRole);
}

void KQREntryWidget::actionNew()
{
    if (!document || !mapper)
        return;
    // Unsaved edits of the report shown are discarded before the new one is created.
    if (current_row != -1)
        actionRevert();
    const int id = appendSubmittedEntry("actionNew");
    if (id >= 0)
        gotoAndAnnounce(document->modelEntryAll()->rowById(id));
}

int KQREntryWidget::appendSubmittedEntry(const char *where)
{
    KQRSqlTableModel *all = document->modelEntryAll();
    // Returns the new report's id, or -1 if appending or writing failed; a failed write reverts
    // the report list.
    const int row = document->appendEntry();
    if (row < 0)
        return -1;
    // The new report is found again by its id: the list may be sorted by any column.
    const int id = all->data(row, IdField, Qt::EditRole).toInt();
    if (!submitModel(all, where)) {
        all->revertAll();
        return -1;
    }
    doc_modified = true;
    return id;
}

void KQREntryWidget::actionInsert()
{
    if (!document || !mapper)
        return;
    KQREntryInsertDialog dialog(this);
    if (current_row >= 0) {
        dialog.setEntryNumber(document->entryNumberString(current_row));
        dialog.setEntryLetter(document->entryNumberLetter(current_row).toLatin1());
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString chosen = chosenNumber(dialog);
    // The number is checked before anything is appended, so a refusal creates no report.
    if (!numberIsFree(chosen, -1, nullptr))
        return;
    if (current_row != -1)
        actionRevert();

    const int id = appendSubmittedEntry("actionInsert");
    if (id < 0)
        return;
    KQRSqlTableModel *all = document->modelEntryAll();

    // Appending may have widened every number by a digit; the chosen one follows.
    const int width = leadingDigits(all->data(all->rowById(id), NumberField, Qt::EditRole).toString());
    while (leadingDigits(chosen) < width)
        chosen.prepend(QLatin1Char('0'));

    const int newRow = all->rowById(id);
    all->setData(newRow, NumberField, chosen, Qt::EditRole);
    document->entrySetNumberText(newRow);
    raiseCounter(chosen);
    // If either write fails, both models are reverted, and the new report is still shown with the
    // number it was appended with.
    if (!submitModel(document->modelKqr(), "actionInsert") || !submitModel(all, "actionInsert")) {
        document->modelKqr()->revertAll();
        all->revertAll();
    }
    gotoAndAnnounce(all->rowById(id));
}

void KQREntryWidget::actionAlterNumber()
{
    // Without a report there is nothing to renumber; a finished report keeps its number.
    if (!document || !mapper || current_row < 0)
        return;
    KQRSqlTableModel *all = document->modelEntryAll();
    // A locked report is left without a message.
    if (KQRDocumentSchema::reportLocked(all, current_row))
        return;
    if (!actionAskForSubmit())
        return;
    const QString old = document->entryNumberString(current_row);
    KQREntryNumberDialog dialog(this);
    dialog.setEntryNumber(old);
    dialog.setEntryLetter(document->entryNumberLetter(current_row).toLatin1());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = chosenNumber(dialog);
    // skipRow keeps the report's own number from counting as taken. An unchanged number returns
    // only after that check, so a predecessor match may still ask first.
    if (!numberIsFree(chosen, current_row, this) || chosen == old)
        return;

    const int id = currentEntryId();
    all->setData(current_row, NumberField, chosen, Qt::EditRole);
    document->entrySetNumberText(current_row);
    raiseCounter(chosen);
    // On failure, both models are reverted and the fields refilled, leaving the old number.
    if (!submitModel(document->modelKqr(), "actionAlterNumber") || !submitModel(all, "actionAlterNumber")) {
        document->modelKqr()->revertAll();
        all->revertAll();
        mapper->setCurrentRow(current_row);
        updateGui();
        return;
    }
    // Leaving first and coming back by id rebinds every view; the row may have moved with the new
    // number.
    actionGoto(-1, -1);
    gotoAndAnnounce(all->rowById(id));
    doc_modified = true;
}

void KQREntryWidget::actionCopy()
{
    if (!document || !mapper || current_row < 0)
        return;
    // Unsaved edits are dropped, so the copy is made from what was written.
    actionRevert();
    const int copy = document->copyEntryAll(current_row);
    if (copy < 0)
        return;
    doc_modified = true;
    gotoAndAnnounce(copy);
}

void KQREntryWidget::actionDelete()
{
    if (!document || !mapper || current_row < 0)
        return;
    KQRSqlTableModel *all = document->modelEntryAll();
    if (KQRDocumentSchema::reportLocked(all, current_row)) {
        Prompter::information(this, tr("Bericht löschen"),
                              tr("Sie können einen abgeschlossenen Bericht nicht löschen!"));
        return;
    }
    // The question names the report, so a deletion chosen from another view cannot hit the wrong one.
    if (Prompter::question(
            this, tr("Bericht löschen"),
            tr("Möchten Sie den Bericht %1 wirklich löschen?").arg(document->entryNumberString(current_row)),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // old and id are taken after the revert and before actionGoto clears current_row.
    actionRevert();
    const int old = current_row;
    const int id = currentEntryId();
    // The views let go of the report's models before the document removes its rows.
    actionGoto(-1, -1);
    // If removal fails, the same report is shown again, found by its id.
    if (!document->removeEntryAll(old)) {
        gotoAndAnnounce(all->rowById(id));
        return;
    }
    doc_modified = true;
    const int n = rowCount();
    // The next report takes the deleted one's place: deleting row 4 of 5 leaves 4 reports and
    // shows row 3.
    if (n > 0)
        gotoAndAnnounce(qMin(old, n - 1));
    else
        actionGoto(-1, -1);
}
