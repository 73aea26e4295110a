// Sending the chosen report: the checks of Send, the PDF, the texts and the mail program.
#include "mail/kqrmaildialog.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/kqrmaillauncher.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/opener.h"
#include "platform/prompter.h"
#include "printing/cwkpdfname.h"
#include "printing/report/cwkprintoutreport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

// sendEmail writes the folder of each chosen attachment here, and attachmentFolder reads it back
// as the start folder.
const QString KQRMailDialog::stdMailAttachmentPDFDirSettingsKey =
    QStringLiteral("PDFExport/stdMailAttachmentPDFDir");

// Skips inactive entries and entries with a blank address; addresses that fail isPlainAddress go
// to invalid. The name falls back from lastname to company to type to a translated placeholder.
// For example, an active row with empty lastname, company X, bcc set and email a@b becomes a bcc
// recipient named X.
KQRMailDialog::Recipients KQRMailDialog::recipients(KQRSqlTableModel *items)
{
    Recipients result;
    if (!items)
        return result;
    items->fetch_all();
    for (int row = 0; row < items->rowCount(); ++row) {
        const auto text = [&](const char *field) {
            return items->data(row, QString::fromLatin1(field), Qt::EditRole).toString();
        };
        // Trimmed, so an address made only of blanks counts as empty and the row is skipped.
        const QString address = text("email").trimmed();
        if (!items->data(row, QStringLiteral("active"), Qt::EditRole).toBool() || address.isEmpty())
            continue;
        if (!isPlainAddress(address)) {
            result.invalid << address;
            continue;
        }
        QString name = text("lastname");
        if (name.isEmpty())
            name = text("company");
        if (name.isEmpty())
            name = text("type");
        if (name.isEmpty())
            name = tr("Unbekannt");
        const Recipient recipient{name, address};
        if (items->data(row, QStringLiteral("bcc"), Qt::EditRole).toBool())
            result.bcc << recipient;
        else
            result.to << recipient;
    }
    return result;
}

// For example, a@b passes, while @b, a@, -a@b and a b@c fail. Only the first @ is located, so
// a@b@c also passes.
bool KQRMailDialog::isPlainAddress(const QString &address)
{
    // The address becomes a program argument and a URL part: nothing in it may read as an
    // option, split a field or start a new line.
    const int at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            QStringLiteral("<>\"',;:&?#%()[]\\").contains(c))
            return false;
    }
    return true;
}

// Every occurrence is replaced, in the order shown, so a project name that contains the number or
// date placeholder text has that text replaced too.
QString KQRMailDialog::fillPlaceholders(QString text, const QString &project, const QString &number,
                                        const QString &date)
{
    text.replace(tr("$Projektname"), project);
    text.replace(tr("$Nummer"), number);
    text.replace(tr("$Datum"), date);
    return text;
}

// Each part first goes through CWkPdfName::component; then quotes and commas become underscores.
QString KQRMailDialog::attachmentFileName(const QString &project, const QString &number)
{
    // xdg-email hands the path to Thunderbird inside quotes, where a quote ends the value (the
    // rest then reads as further fields, recipients among them) and a comma starts another
    // attachment: document text may do neither.
    const auto clean = [](const QString &text) {
        QString name = CWkPdfName::component(text);
        for (QChar &c : name)
            if (c == QLatin1Char('\'') || c == QLatin1Char(','))
                c = QLatin1Char('_');
        return name;
    };
    return tr("%1 - %2.pdf").arg(clean(project), clean(number));
}

// Uses the stored folder when there is one, otherwise an attachments folder under Documents; the
// result of mkpath is not checked.
QString KQRMailDialog::attachmentFolder()
{
    // The program's own folder is not writable on an installed system.
    QString folder = QSettings().value(stdMailAttachmentPDFDirSettingsKey).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                 QStringLiteral("/attachments");
    QDir().mkpath(folder);
    return folder;
}

// The suffix check ignores case: report.PDF stays as it is, report becomes report.pdf, and
// report.pdf.bak becomes report.pdf.bak.pdf.
QString KQRMailDialog::withPdfSuffix(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf"))
        return path;
    return path + QStringLiteral(".pdf");
}

// The checks run in this order: a chosen list, no invalid addresses, at least one recipient, and
// at least one recipient who is not bcc. Only then does it save, close the dialog and send.
void KQRMailDialog::on_pushButtonSend_clicked()
{
    const QString title = tr("Hinweis");
    if (!document || current_addresslist_id < 0) {
        Prompter::warning(this, title,
                          tr("Bitte wählen Sie eine Adress-Liste aus, um die Empfänger festzulegen!"));
        return;
    }
    const Recipients found = recipients(document->modelAddresslistItem(current_addresslist_id));
    if (!found.invalid.isEmpty()) {
        Prompter::warning(this, title,
                          tr("Diese E-Mail-Adressen sind ungültig:\n%1\nBitte korrigieren Sie sie oder "
                             "entfernen Sie die Einträge.")
                              .arg(found.invalid.join(QLatin1Char('\n'))));
        return;
    }
    if (found.to.isEmpty() && found.bcc.isEmpty()) {
        Prompter::warning(this, title, tr("Sie haben keine Empfänger festgelegt!"));
        return;
    }
    if (found.to.isEmpty()) {
        Prompter::warning(this, title,
                          tr("Sie müssen mindestens einen Empfänger festlegen, der die E-Mail nicht als BCC "
                             "empfängt!\nEs empfiehlt sich, sich persönlich als einzigen NICHT-BCC Empfänger "
                             "einzutragen."));
        return;
    }
    // Copied first, because actionSubmit calls clearCurrentList, which resets
    // current_addresslist_id to -1.
    const int listId = current_addresslist_id;
    if (!actionSubmit())
        return;
    accept();
    sendEmail(listId);
}

// Returns false without asking anything unless send_entry_id, set through setSendEntryId, names a
// row of the report model.
bool KQRMailDialog::sendEmail(int addresslistId)
{
    if (!document || !document->modelEntryAll())
        return false;
    KQRSqlTableModel *reports = document->modelEntryAll();
    if (reports->rowById(send_entry_id) < 0)
        return false;
    const QString project = projectName();
    const QString number =
        reports->dataById(send_entry_id, QStringLiteral("number"), Qt::EditRole).toString();
    const QDate date =
        reports->dataById(send_entry_id, QStringLiteral("inspection_date"), Qt::EditRole).toDate();

    const QString folder = attachmentFolder();
    const QString start =
        QDir::toNativeSeparators(QDir(folder).filePath(attachmentFileName(project, number)));
    QString path = Prompter::instance()->getSaveFileName(nullptr, tr("Anhang speichern als PDF-Dokument"),
                                                         start, tr("Pdf files (*.pdf)"));
    // A cancelled dialog stops here: nothing is written, nothing is sent.
    if (path.isEmpty())
        return false;
    // The folder is remembered even if the replace check below refuses the file.
    QSettings().setValue(stdMailAttachmentPDFDirSettingsKey, QFileInfo(path).absolutePath());
    const QString chosen = path;
    path = withPdfSuffix(path);
    // Adding the suffix can point to a file other than the one the save dialog checked, so both
    // the chosen path and the final path are passed.
    if (!KQRFileDialogHelper::mayReplaceCompleted(nullptr, tr("Anhang speichern als PDF-Dokument"), chosen,
                                                  path))
        return false;

    CWkPrintoutReport printout(this, {send_entry_id});
    // Without the attachment there is nothing to send; the printout has told the user why.
    if (!printout.print(CWkPrintout::OutputPdf, path, false) || !QFileInfo::exists(path))
        return false;

    // The date is written in the current locale's short format before it fills $Datum.
    const QString dateText = QLocale().toString(date, QLocale::ShortFormat);
    KQRMailLauncher::Mail mail;
    mail.subject = fillPlaceholders(ui.lineEditMailSubject->text(), project, number, dateText);
    mail.body = fillPlaceholders(ui.textEditMailContent->toPlainText(), project, number, dateText);
    mail.attachment = path;
    // Recipients are read again from the saved list; without a recipient who is not bcc, nothing
    // is sent.
    const Recipients found = recipients(document->modelAddresslistItem(addresslistId));
    if (found.to.isEmpty())
        return false;
    for (const Recipient &r : found.to)
        mail.to << r.address;
    for (const Recipient &r : found.bcc)
        mail.bcc << r.address;

    const QString program = KQRMailLauncher::xdgEmailProgram();
    if (!program.isEmpty()) {
        if (KQRMailLauncher::startXdgEmail(program, mail))
            return true;
        Prompter::critical(parentWidget(), tr("Fehler"),
                           tr("Der Versand ist fehlgeschlagen! Bitte prüfen Sie, ob Sie ein "
                              "Standard-E-Mail-Programm aktiviert und ob Sie ein E-Mail-Account eingerichtet "
                              "haben!"));
        return false;
    }
    // A mailto URL carries no attachment, so the user is told to add the PDF by hand before the
    // mail program opens.
    Prompter::warning(
        parentWidget(), tr("Hinweis"),
        tr("Sie müssen den Anhang \n%1\n der Email manuell hinzufügen!").arg(QDir::toNativeSeparators(path)));
    return Opener::open(KQRMailLauncher::mailtoUrl(mail));
}
