#pragma once

#include "platform/storedtext.h"
#include "ui_kqrmaildialog.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class KQRDocument;
class KQRSqlTableModel;

// Prepares the e-mail that sends one daily report as a PDF: the subject and body kept in
// the document, its address lists and their recipients. The main window keeps one for the
// whole run; it follows the open document.
class KQRMailDialog : public QDialog
{
    Q_OBJECT

public:
    // Folder of the last attachment saved ("PDFExport/stdMailAttachmentPDFDir").
    static const QString stdMailAttachmentPDFDirSettingsKey;

    struct Recipient {
        QString name;
        QString address;
    };
    struct Recipients {
        QList<Recipient> to;
        QList<Recipient> bcc;
        // Addresses of active entries that cannot be handed to a mail program as they stand.
        QStringList invalid;
    };

    explicit KQRMailDialog(QWidget *parent = nullptr);
    ~KQRMailDialog() override;

    void setSendEntryId(int entryId) { send_entry_id = entryId; }
    int sendEntryId() const { return send_entry_id; }
    int currentAddresslistId() const { return current_addresslist_id; }

    // Writes the PDF and hands the mail to the mail program; true when that program was
    // reached. False without writing anything when the save dialog is cancelled.
    bool sendEmail(int addresslistId);

    static QString defaultSubject();
    static QString defaultBody();
    // The recipients of a list's entries, in entry order.
    static Recipients recipients(KQRSqlTableModel *items);
    // "$Projektname", then "$Nummer", then "$Datum".
    static QString fillPlaceholders(QString text, const QString &project, const QString &number,
                                    const QString &date);
    // "<project> - <number>.pdf", made fit to name a file in the attachment folder.
    static QString attachmentFileName(const QString &project, const QString &number);
    // The folder the save dialog starts in; created when it does not exist.
    static QString attachmentFolder();
    static QString withPdfSuffix(const QString &path);
    // A plain address: something@something, no blanks or control characters, no leading dash.
    static bool isPlainAddress(const QString &address);

public slots:
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);

protected slots:
    // False when the database refused a write; the user has been shown why.
    bool actionSubmit();
    void actionRevert();
    void revertMailContent();

private slots:
    void on_pushButtonImportCompanies_clicked();
    void on_tableViewAddresslist_clicked(const QModelIndex &index);
    void on_tableViewAddresslist_signalButtonAddClicked();
    void on_tableViewAddresslist_signalButtonDeleteClicked();
    void on_tableViewAddresslistItem_signalButtonAddClicked();
    void on_pushButtonRevertMailContent_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonSend_clicked();

private:
    void clearCurrentList();
    void importCompanies(KQRSqlTableModel *companies, KQRSqlTableModel *items);
    QString projectName() const;

    Ui_KQRMailDialogClass ui;
    KQRDocument *document = nullptr;
    int send_entry_id = -1;
    int current_addresslist_id = -1;
    StoredText::Kept keptBody;
};
