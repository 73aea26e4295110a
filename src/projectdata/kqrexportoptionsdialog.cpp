/*
 * Lets the user choose which company-list fields to import or export, in which order, with which
 * separator and for which of the two lists (persons, companies). The constructor builds the
 * widgets and loadChoice restores the last stored choice; the arrow and order buttons move field
 * labels between the available and selected lists, and OK stores the choice again before running
 * DoImport or DoExport. Export walks the rows through forEachRow and writes quoted values into a
 * QSaveFile; import decodes the file, splits it with CompanyListCodec and writes the records into
 * the models inside one document transaction, undoing all of it on any failure. The lists hold
 * translated labels, which fieldOfLabel maps back to field indexes.
 */
#include "projectdata/kqrexportoptionsdialog.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"
#include "platform/savefile.h"
#include "projectdata/companylistcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QVBoxLayout>

#include <functional>

namespace C = CompanyListCodec;

namespace
{
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Translated in the dialog's own context, so the labels shown match the ones fieldOfLabel compares
// against.
QString fieldLabel(int index)
{
    return QCoreApplication::translate("KQRExportoptionsDialog", C::fields().at(index).label);
}

// A linear search of the translated labels; -1 for a text that is no label, and with two equal
// labels the first field wins.
int fieldOfLabel(const QString &label)
{
    for (int i = 0; i < C::fields().size(); ++i) {
        if (fieldLabel(i) == label)
            return i;
    }
    return -1;
}

QString importFailedText()
{
    return KQRExportoptionsDialog::tr(
        "Fehler bei import!\nDie Datei konnte nicht richtig verarbeitet werden");
}
} // namespace

KQRExportoptionsDialog::KQRExportoptionsDialog(KQRDocument *document, bool import, QWidget *parent)
    : QDialog(parent), document(document), importMode(import)
{
    setObjectName(QStringLiteral("KqrExportoptionsDialogClass"));
    resize(424, 393);
    setWindowTitle(import ? tr("Firmenliste Importieren") : tr("Firmenliste export"));

    label_4 = named(new QLabel(import ? tr("Hier können Sie einstellen, welche Felder importiert werden")
                                      : tr("Hier können Sie einstellen, welche Felder exportiert werden"),
                               this),
                    "label_4");
    label_4->setWordWrap(true);
    listWidgetAvail = named(new QListWidget(this), "listWidgetAvail");
    listWidgetSelected = named(new QListWidget(this), "listWidgetSelected");
    auto *availLabel = new QLabel(tr("verfügbare Felder"), this);
    availLabel->setBuddy(listWidgetAvail);
    auto *selectedLabel = new QLabel(tr("Ausgewählte Felder"), this);
    selectedLabel->setBuddy(listWidgetSelected);
    // Lists are read by their accessible name alone, not by their buddy label.
    listWidgetAvail->setAccessibleName(availLabel->text());
    listWidgetSelected->setAccessibleName(selectedLabel->text());
    add = named(new QPushButton(tr("->"), this), "add");
    add->setAccessibleName(tr("Feld auswählen"));
    substract = named(new QPushButton(tr("<-"), this), "substract");
    substract->setAccessibleName(tr("Feld entfernen"));
    up = named(new QPushButton(tr("nach oben"), this), "up");
    down = named(new QPushButton(tr("nach unten"), this), "down");
    comboBoxSeperator = named(new QComboBox(this), "comboBoxSeperator");
    comboBoxSeperator->addItems({tr(";"), tr("tab"), tr("|")});
    auto *separatorLabel = new QLabel(tr("Trennzeichen:"), this);
    separatorLabel->setBuddy(comboBoxSeperator);
    checkBoxCat1 = named(new QCheckBox(tr("Am Bau beteiligte Personen"), this), "checkBoxCat1");
    checkBoxCat2 = named(new QCheckBox(tr("Gewerke / Baufirmen"), this), "checkBoxCat2");
    ok = named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                               import ? tr("Import") : tr("Export"), this),
               "ok");
    ok->setDefault(true);
    cancel =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("Abbrechen"), this),
              "cancel");

    auto *grid = new QGridLayout;
    grid->addWidget(availLabel, 0, 0);
    grid->addWidget(selectedLabel, 0, 2);
    grid->addWidget(listWidgetAvail, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(add);
    moves->addWidget(substract);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(listWidgetSelected, 1, 2);
    auto *order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    grid->addLayout(order, 1, 3);
    auto *separatorRow = new QHBoxLayout;
    separatorRow->addWidget(separatorLabel);
    separatorRow->addWidget(comboBoxSeperator);
    separatorRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_4);
    layout->addLayout(grid);
    layout->addLayout(separatorRow);
    layout->addWidget(checkBoxCat1);
    layout->addWidget(checkBoxCat2);
    layout->addLayout(buttons);

    QMetaObject::connectSlotsByName(this);
    loadChoice();
}

// With no valid stored choice this returns at once, so both field lists stay empty and the check
// boxes, separator and mask keep their initial state.
void KQRExportoptionsDialog::loadChoice()
{
    const C::Options options = C::readOptions(QSettings().value(C::SettingsKey));
    if (!options.valid)
        return;
    mask = options.mask;
    checkBoxCat1->setChecked(mask & 1);
    checkBoxCat2->setChecked(mask & 2);
    // A stored code that is not one of the three choices, such as 44, gives -1 and leaves the
    // combo box on its current entry.
    const int separatorIndex = C::separatorCodes().indexOf(options.separatorCode);
    if (separatorIndex >= 0)
        comboBoxSeperator->setCurrentIndex(separatorIndex);
    // Available gets every field that was not stored, in field-list order; selected gets the
    // stored names in their stored order, so no field appears in both lists.
    for (int i = 0; i < C::fields().size(); ++i) {
        if (!options.fieldNames.contains(QLatin1String(C::fields().at(i).name)))
            listWidgetAvail->addItem(fieldLabel(i));
    }
    for (const QString &name : options.fieldNames)
        listWidgetSelected->addItem(fieldLabel(C::fieldIndex(name)));
}

// Does nothing without a current item; the moved item is appended at the end of the other list and
// made current there, so repeated clicks keep moving the same field onward.
void KQRExportoptionsDialog::moveCurrent(QListWidget *from, QListWidget *to)
{
    QListWidgetItem *item = from->currentItem();
    if (!item)
        return;
    to->addItem(from->takeItem(from->row(item)));
    to->setCurrentRow(to->count() - 1);
}

// step is -1 or 1; a move past either end is ignored, e.g. row 0 up gives target -1, and row 2 of
// three down gives target 3, which is not below the count.
void KQRExportoptionsDialog::moveSelected(int step)
{
    const int row = listWidgetSelected->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= listWidgetSelected->count())
        return;
    listWidgetSelected->insertItem(target, listWidgetSelected->takeItem(row));
    listWidgetSelected->setCurrentRow(target);
}

void KQRExportoptionsDialog::on_add_clicked()
{
    moveCurrent(listWidgetAvail, listWidgetSelected);
}

void KQRExportoptionsDialog::on_substract_clicked()
{
    moveCurrent(listWidgetSelected, listWidgetAvail);
}

void KQRExportoptionsDialog::on_up_clicked()
{
    moveSelected(-1);
}

void KQRExportoptionsDialog::on_down_clicked()
{
    moveSelected(1);
}

void KQRExportoptionsDialog::on_listWidgetAvail_itemDoubleClicked(QListWidgetItem *)
{
    moveCurrent(listWidgetAvail, listWidgetSelected);
}

void KQRExportoptionsDialog::on_listWidgetSelected_itemDoubleClicked(QListWidgetItem *)
{
    moveCurrent(listWidgetSelected, listWidgetAvail);
}

// The selected labels, in displayed order, mapped back to field indexes; a label that matches no
// field is skipped.
QList<int> KQRExportoptionsDialog::chosenFields() const
{
    QList<int> indexes;
    for (int i = 0; i < listWidgetSelected->count(); ++i) {
        const int index = fieldOfLabel(listWidgetSelected->item(i)->text());
        if (index >= 0)
            indexes << index;
    }
    return indexes;
}

// mask bit 0 is the persons box and bit 1 the companies box, e.g. both checked gives 3; an
// out-of-range combo index falls back to code 59, ";". The choice is stored before the import or
// export runs, so it is kept even if that fails or the file dialog is cancelled.
void KQRExportoptionsDialog::on_ok_clicked()
{
    mask = (checkBoxCat1->isChecked() ? 1 : 0) + (checkBoxCat2->isChecked() ? 2 : 0);
    const int code = C::separatorCodes().value(comboBoxSeperator->currentIndex(), 59);
    separator = QChar(code);
    QStringList names;
    for (int index : chosenFields())
        names << QLatin1String(C::fields().at(index).name);
    QSettings().setValue(C::SettingsKey, C::optionsValue(mask, code, names));

    bool done = false;
    if (importMode) {
        // The dialog stays open so the user can tick a list.
        if (mask == 0) {
            // Without a list there is nowhere to put the records.
            Prompter::information(
                this, tr("Import"),
                tr("Bitte wählen Sie mindestens eine der beiden Listen für den Import aus."));
            return;
        }
        done = DoImport();
    } else {
        done = DoExport();
    }
    // On failure or a cancelled file dialog the dialog stays open with its choice intact.
    if (done)
        accept();
}

void KQRExportoptionsDialog::on_cancel_clicked()
{
    reject();
}

namespace
{
// Every row of the persons list, then the companies list, of the lists in the mask; the
// copies kept for locked reports (category 0 or less) are left out.
void forEachRow(KQRDocument *document, int mask,
                const std::function<void(int list, KQRSqlTableModel *model, int row)> &visit)
{
    // List 1 is modelCompany1 (persons) and list 2 modelCompany2 (companies); the numbers double
    // as mask bits and as the list number written in front of each exported record.
    const struct {
        int list;
        KQRSqlTableModel *model;
    } lists[] = {{1, document->modelCompany1()}, {2, document->modelCompany2()}};
    for (const auto &l : lists) {
        if (!(mask & l.list) || !l.model)
            continue;
        l.model->fetch_all();
        for (int row = 0; row < l.model->rowCount(); ++row) {
            if (l.model->data(row, QStringLiteral("category"), Qt::EditRole).toInt() > 0)
                visit(l.list, l.model, row);
        }
    }
}
} // namespace

// One line per row; with both lists (mask 3) the list number comes first so an import can send
// each record back to its list. E.g. fields company and lastname with ";" turn a person with
// company A;B and last name Meier into 1;"A;B";Meier.
QString KQRExportoptionsDialog::exportText(KQRDocument *document, int mask, QChar separator,
                                           const QList<int> &fieldIndexes)
{
    QString text;
    forEachRow(document, mask, [&](int list, KQRSqlTableModel *model, int row) {
        QStringList values;
        if (mask == 3)
            values << QString::number(list);
        for (int index : fieldIndexes) {
            const QString value =
                model->data(row, QLatin1String(C::fields().at(index).name), Qt::DisplayRole).toString();
            values << C::quoteValue(value, separator);
        }
        text += values.join(separator) + QLatin1Char('\n');
    });
    return text;
}

// An empty path from a cancelled file dialog or a failed open returns false and writes nothing;
// the text is written as UTF-8 through a QSaveFile.
bool KQRExportoptionsDialog::DoExport()
{
    const QString path = KQRFileDialogHelper::getSaveFileName(this, tr("Firmenliste exportieren"), QString(),
                                                              tr("Export-Dateien (*.txt *.csv)"), nullptr, {},
                                                              KQRFileDialogHelper::FD_IMPORT_EXPORT);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(exportText(document, mask, separator, chosenFields()).toUtf8());
    if (!commitWhole(file))
        return false;
    Prompter::information(this, tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"));
    return true;
}

// listNumberError is reset first; missing models or a mask with neither list bit return false
// before any transaction is begun.
bool KQRExportoptionsDialog::importText(KQRDocument *document, const QString &text, int mask, QChar separator,
                                        const QList<int> &fieldIndexes, bool *listNumberError)
{
    KQRSqlTableModel *persons = document->modelCompany1();
    KQRSqlTableModel *companies = document->modelCompany2();
    if (listNumberError)
        *listNumberError = false;
    if (!persons || !companies || !(mask & 3))
        return false;

    // A person record whose first value equals one of these translated role names updates the
    // matching fixed person (ids 1 to 3) instead of appending a row. E.g. mask 1 with type chosen
    // first makes "Bauherr;X;Meier" overwrite the row of id 1.
    const QString fixedTypes[] = {QCoreApplication::translate("KQRDocument", "Bauherr"),
                                  QCoreApplication::translate("KQRDocument", "Bauleitung"),
                                  QCoreApplication::translate("KQRDocument", "Architekt")};
    // All or nothing: one transaction, and on any failure no row stays pending or stored.
    document->beginTransaction();
    // Undoes the transaction, drops every pending change of both models and reloads them, then
    // returns false.
    auto fail = [&]() {
        document->rollbackTransaction();
        persons->revertAll();
        companies->revertAll();
        persons->select();
        companies->select();
        return false;
    };

    QStringList records;
    // More than MaxRecords (1000) records refuses the whole file, as does a record longer than
    // MaxRecordLength.
    if (!C::splitRecords(text, separator, &records) || records.size() > C::MaxRecords)
        return fail();
    for (const QString &current : qAsConst(records)) {
        QStringList values;
        if (!C::splitRecord(current, separator, &values))
            return fail();
        // With one list chosen every record goes to it; with both, the first value must be exactly
        // "1" or "2" (" 1" or an empty value fails), and it is removed before the values are
        // matched to fields.
        bool person = mask == 1;
        if (mask == 3) {
            const QString number = values.takeFirst();
            if (number != QLatin1String("1") && number != QLatin1String("2")) {
                if (listNumberError)
                    *listNumberError = true;
                return fail();
            }
            person = number == QLatin1String("1");
        }
        KQRSqlTableModel *model = person ? persons : companies;
        int row = -1;
        if (person && !values.isEmpty()) {
            // When no fixed person matches or rowById gives -1, row stays negative and a new row
            // is appended below.
            for (int k = 0; k < 3; ++k) {
                if (values.first() == fixedTypes[k])
                    row = persons->rowById(k + 1);
            }
        }
        if (row < 0)
            row = person ? document->appendCompany1(QString()) : document->appendCompany2();
        if (row < 0)
            return fail();
        // Values beyond the chosen fields are ignored, and fewer values leave the rest of the
        // row's columns as they were; each value is cut to its column width.
        for (int k = 0; k < values.size() && k < fieldIndexes.size(); ++k) {
            const C::Field &field = C::fields().at(fieldIndexes.at(k));
            // The columns are NOT NULL: an empty field is an empty text, never a null one.
            const QString value =
                values.at(k).isEmpty() ? QStringLiteral("") : values.at(k).left(field.maxLength);
            if (!model->setData(row, QLatin1String(field.name), value))
                return fail();
        }
    }
    // Persons first, then companies; one failed submit leaves neither list changed.
    if (((mask & 1) && !persons->submitAll()) || ((mask & 2) && !companies->submitAll()))
        return fail();
    // The models were already submitted, so they are reloaded here rather than reverted, to show
    // what the document really holds.
    if (!document->endTransaction()) {
        // The file does not hold what the models were told was stored.
        persons->select();
        companies->select();
        return false;
    }
    return true;
}

bool KQRExportoptionsDialog::DoImport()
{
    const QString path = KQRFileDialogHelper::getOpenFileName(this, tr("Firmenliste Importieren"), QString(),
                                                              tr("csv dateien (*.txt *.csv)"), nullptr, {},
                                                              KQRFileDialogHelper::FD_IMPORT_EXPORT);
    if (path.isEmpty())
        return false;
    bool done = false;
    bool listNumberError = false;
    QFile file(path);
    // Bounded read: a file far beyond what the limits allow is refused before it is held.
    const qint64 limit = qint64(C::MaxRecords + 1) * (C::MaxRecordLength + 2) * 4;
    // A file that cannot be opened or is larger than the limit leaves done false and gets the
    // general failure message.
    if (file.open(QIODevice::ReadOnly) && file.size() <= limit) {
        bool decoded = false;
        const QString text = C::decodeText(file.read(limit + 1), &decoded);
        if (!decoded) {
            Prompter::information(this, tr("Import"),
                                  tr("Die Datei %1 ist weder als UTF-8 noch als Windows-1252 (Latin-1) "
                                     "lesbar.\nEs wurde nichts "
                                     "importiert.")
                                      .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        done = importText(document, text, mask, separator, chosenFields(), &listNumberError);
    }
    // This explanation comes in addition to the general failure message shown below.
    if (listNumberError)
        Prompter::information(
            this, tr("Import"),
            tr("Wenn sowohl die Liste der \"Am Bau beteiligten Personen\" als auch die der  \"Gewerke / "
               "Baufirmen\" importiert werden sollen, muss die erste Spalte der einzulesenden Datei vor "
               "jedem "
               "Datensatz eine Ziffer zur Zuordnung (eine 1 oder eine 2) enthalten. Alternativ können Sie "
               "zunächst die eine, danach die andere Liste importieren."));
    if (!done) {
        Prompter::information(this, tr("Import"), importFailedText());
        return false;
    }
    doc_modified = true;
    Prompter::information(this, tr("Import"), tr("Import wurde erfolgreich abgeschlossen!"));
    return true;
}

// Both lists, one block per row: type, company, last name and list number, each on its own line,
// then an empty line, e.g. "Bauherr\nFirma\nMeier\n1\n\n".
QByteArray KQRExportoptionsDialog::pocketPcText(KQRDocument *document)
{
    QString text;
    auto value = [](KQRSqlTableModel *model, int row, const char *field) {
        // A line break inside a value would shift every later line of the file.
        QString v = model->data(row, QLatin1String(field), Qt::EditRole).toString();
        // "\r\n" is replaced first so a Windows line break becomes one space, not two.
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return v;
    };
    forEachRow(document, 3, [&](int list, KQRSqlTableModel *model, int row) {
        text += value(model, row, "type") + QLatin1Char('\n');
        text += value(model, row, "company") + QLatin1Char('\n');
        text += value(model, row, "lastname") + QLatin1Char('\n');
        text += QString::number(list) + QLatin1String("\n\n");
    });
    return text.toUtf8();
}

// Refuses without a document or with one whose state is not valid; unlike DoExport the file is
// opened without Text mode, so the "\n" line ends are written as they are.
bool KQRExportoptionsDialog::ExportCompanyListPocketPc(QMainWindow *parent, KQRDocument *document)
{
    if (!document || !document->isStateValid())
        return false;
    const QString path = KQRFileDialogHelper::getSaveFileName(
        parent, tr("Firmenliste nach Pocket PC exportieren"), QString(), tr("Export-Dateien (*.wkd)"),
        nullptr, {}, KQRFileDialogHelper::FD_IMPORT_EXPORT);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(pocketPcText(document));
    if (!commitWhole(file))
        return false;
    Prompter::information(parent, tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"));
    return true;
}
