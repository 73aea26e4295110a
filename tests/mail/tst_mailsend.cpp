// Sending a report by mail: the checks of Send, recipients, texts, the attachment and what
// reaches the mail program (a recording xdg-email on PATH, or the mailto URL).
#include "../app/modaldriver.h"
#include "maildialogfixture.h"
#include "pdftools.h"

#include "app/kqrmainwindow.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/piemenu/kqrpiemenu.h"
#include "mail/kqrmaillauncher.h"
#include "platform/opener.h"

#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtTest>

// Test suite for KQRMailDialog. A ScriptedPrompter logs every message box and save dialog and
// answers them from queued replies. init() gives each test a fresh document and dialog. The
// process-wide PATH decides whether the recording xdg-email script is found or the mailto URL path
// is taken.
class TestMailSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Lives for the whole run and is cleared in init, so its log only holds prompts of the current
    // test. A save dialog with no queued answerText reply acts as cancelled, as
    // cleanAttachmentName relies on.
    std::unique_ptr<ScriptedPrompter> prompter;
    // Recreated by init for each test and discarded in cleanup; mainWindowCommands resets it early
    // because the window brings its own document.
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<KQRMailDialog> dialog;
    // fakeBin holds the recording script, emptyBin stays empty so no program at all is found,
    // record is the file the script writes, and originalPath is PATH as the run started, put back
    // in cleanupTestCase.
    QString fakeBin, emptyBin, record, originalPath;
    // Id of the first row of modelEntryAll, set in init after that entry's number is set to 12.
    int reportId = 0;

    // Project "Neubau Halle 3", report 12 of 4 March 2014.
    void setProject(const QString &name)
    {
        // The name goes into the SQL text as it is. The select() afterwards reloads the model so
        // the dialog reads the new name.
        QVERIFY(DocFixture::exec(QString("UPDATE kqr SET name = '%1'").arg(name)));
        doc->modelKqr()->select();
    }
    // The arguments the fake xdg-email was started with.
    QStringList recorded()
    {
        // A missing file gives an empty list, meaning the script has not run in this test.
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The script ends every argument with a NUL byte, so splitting leaves one empty part at
        // the end. For example, arguments a and b give "a\0b\0", which splits into a, b and an
        // empty part.
        QList<QByteArray> parts = f.readAll().split('\0');
        parts.removeLast(); // after the last terminator
        QStringList args;
        for (const QByteArray &part : parts)
            args << QString::fromUtf8(part);
        return args;
    }
    // With true, fakeBin comes before the original PATH, so the recording script wins over any
    // installed xdg-email. With false, PATH is only the empty folder, so the PDF tools are not
    // found either.
    void useXdgEmail(bool present)
    {
        qputenv("PATH", QFile::encodeName(present ? fakeBin + ":" + originalPath : emptyBin));
    }
    // A list with two To recipients, one BCC, and entries that are no recipients.
    int standardList()
    {
        // Entry fields are active|bcc|type|name|company|address. This yields two active To
        // entries, one active BCC entry, one inactive entry and one active entry without an
        // address.
        return MailFixture::storedList(
            *doc, "Rohbau",
            {"1|0|Bauleiter|Klein||klein@example.org", "0|0|Statiker|Kraft||kraft@example.org",
             "1|1|Bauherr|Weidner||weidner@example.org", "1|0|Maurer||Putz & Söhne AG|putz@example.org",
             "1|0|Elektro|Brandt||"});
    }
    // The dialog is bound to the document and given the report before it is shown and the list
    // chosen, the same order every send test uses.
    void bindAndChoose(int listId)
    {
        dialog->slotDocumentOpened(doc.get());
        dialog->setSendEntryId(reportId);
        dialog->show();
        MailFixture::chooseList(*dialog, *doc, listId);
    }
    // Looked up by object name, so it is null if the form's names change.
    QLineEdit *subject() { return dialog->findChild<QLineEdit *>("lineEditMailSubject"); }
    QTextEdit *body() { return dialog->findChild<QTextEdit *>("textEditMailContent"); }
    // The folder stored as the attachment setting in init. It is not created there, and the tests
    // check that it gets no files.
    QString attachmentDir() const { return env->file("anhang"); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        prompter = std::make_unique<ScriptedPrompter>();
        // German locale makes the short date format day.month.two-digit-year, which placeholders
        // checks before relying on it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        originalPath = qEnvironmentVariable("PATH");
        fakeBin = env->file("bin");
        emptyBin = env->file("nobin");
        record = env->file("xdg-email.args");
        QDir().mkpath(fakeBin);
        QDir().mkpath(emptyBin);
        QFile script(fakeBin + "/xdg-email");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // printf writes each argument with a NUL terminator to a .part file, and mv then renames
        // it. The record file therefore appears only once complete, so tests polling for it never
        // read half a list.
        script.write(QString("#!/bin/bash\nprintf '%s\\0' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        // The owner execute bit is what lets the PATH lookup run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void init()
    {
        // Clearing drops any folder a previous send stored, then points attachments at the test's
        // own folder.
        QSettings().clear();
        QSettings().setValue(KQRMailDialog::stdMailAttachmentPDFDirSettingsKey, attachmentDir());
        // Removing the record lets its existence later prove the script ran during this test.
        QFile::remove(record);
        useXdgEmail(true);
        doc = ProjectDataFixture::create();
        QVERIFY(doc);
        reportId = doc->modelEntryAll()->data(0, "id", Qt::EditRole).toInt();
        // Fixes the number and date so subjects and placeholders expand to the values the tests
        // expect.
        QVERIFY(DocFixture::exec(
            QString("UPDATE entry SET number = '12', inspection_date = '2014-03-04' WHERE id = %1")
                .arg(reportId)));
        // Reselect so the model sees the direct SQL update.
        doc->modelEntryAll()->select();
        setProject("Neubau Halle 3");
        dialog = std::make_unique<KQRMailDialog>();
        prompter->clear();
    }
    void cleanup()
    {
        // The dialog goes first because it was bound to the raw document pointer.
        dialog.reset();
        // doc is null when init failed or when mainWindowCommands already called cleanup itself.
        if (doc)
            DocFixture::discard(*doc);
        doc.reset();
    }
    void cleanupTestCase() { qputenv("PATH", QFile::encodeName(originalPath)); }

    void refusals_data();
    void refusals();
    void recipients_data();
    void recipients();
    void placeholders_data();
    void placeholders();
    void pdfSuffix_data();
    void pdfSuffix();
    void cleanAttachmentName_data();
    void cleanAttachmentName();
    void defaultAttachmentFolder();
    void cancelledSaveDialogSendsNothing();
    void completedNameIsAskedAbout();
    void xdgEmailGetsArguments();
    void attachmentNameThroughThunderbird_data();
    void attachmentNameThroughThunderbird();
    void mailtoUrlDecodesBack();
    void mailtoWithOneRecipient();
    void mailProgramThatCannotStart();
    void mainWindowCommands();
};

// Each row is a list that Send must refuse with exactly one warning. In "BCC only" the inactive
// non-BCC entry does not count. The last two rows hold addresses the rows describe as read as an
// option or as replacing the mail.
void TestMailSend::refusals_data()
{
    QTest::addColumn<bool>("chooseList");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::newRow("no list chosen")
        << false << QStringList{"1|0|a|b||a@example.org"}
        << "Bitte wählen Sie eine Adress-Liste aus, um die Empfänger festzulegen!";
    QTest::newRow("inactive or without address") << true << QStringList{"0|0|a|b||a@example.org", "1|0|a|b||"}
                                                 << "Sie haben keine Empfänger festgelegt!";
    QTest::newRow("BCC only")
        << true << QStringList{"1|1|a|b||a@example.org", "0|0|a|b||c@example.org"}
        << "Sie müssen mindestens einen Empfänger festlegen, der die E-Mail nicht als BCC empfängt!\nEs "
           "empfiehlt sich, sich persönlich als einzigen NICHT-BCC Empfänger einzutragen.";
    QTest::newRow("address that reads as an option")
        << true << QStringList{"1|0|a|b||a@example.org", "1|1|a|b||--attach=/etc/passwd@x"}
        << "Diese E-Mail-Adressen sind ungültig:\n--attach=/etc/passwd@x\nBitte korrigieren Sie sie oder "
           "entfernen Sie die Einträge.";
    QTest::newRow("address that replaces the mail")
        << true << QStringList{"1|0|a|b||a@example.org", "1|0|a|b||mailto:x@y.de"}
        << "Diese E-Mail-Adressen sind ungültig:\nmailto:x@y.de\nBitte korrigieren Sie sie oder "
           "entfernen Sie die Einträge.";
}

// With chooseList false, the list is stored but never selected in the dialog.
void TestMailSend::refusals()
{
    QFETCH(bool, chooseList);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    const int id = MailFixture::storedList(*doc, "Liste", entries);
    dialog->slotDocumentOpened(doc.get());
    dialog->setSendEntryId(reportId);
    dialog->show();
    if (chooseList)
        MailFixture::chooseList(*dialog, *doc, id);
    MailFixture::button(*dialog, "pushButtonSend")->click();
    // A refusal keeps the dialog open, unlike sends that pass the checks, where it hides.
    QVERIFY(dialog->isVisible());
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, Prompter::Warning);
    QCOMPARE(prompter->log().first().title, QString("Hinweis"));
    QCOMPARE(prompter->log().first().text, message);
    // entryList of a folder that does not exist is empty too, so this holds whether or not the
    // folder was made.
    QVERIFY(QDir(attachmentDir()).entryList(QDir::Files).isEmpty());
}

// An address of two spaces counts as empty, like a missing one.
void TestMailSend::recipients_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("to");  // name <address>
    QTest::addColumn<QStringList>("bcc"); // name <address>
    QTest::newRow("inactive and empty addresses are never recipients")
        << QStringList{"0|0|T|L|C|a@x.de", "0|1|T|L|C|b@x.de", "1|0|T|L|C|", "1|1|T|L|C|  "} << QStringList{}
        << QStringList{};
    QTest::newRow("active and BCC is BCC only")
        << QStringList{"1|1|T|Lang||b@x.de", "1|0|T|Kurz||a@x.de"} << QStringList{"Kurz <a@x.de>"}
        << QStringList{"Lang <b@x.de>"};
    QTest::newRow("names fall back to company, type, Unbekannt")
        << QStringList{"1|0|Typ|Name|Firma|1@x.de", "1|0|Typ||Firma|2@x.de", "1|0|Typ|||3@x.de",
                       "1|0||||4@x.de"}
        << QStringList{"Name <1@x.de>", "Firma <2@x.de>", "Typ <3@x.de>", "Unbekannt <4@x.de>"}
        << QStringList{};
    QTest::newRow("entry order kept") << QStringList{"1|1|||Z|z@x.de", "1|0|||Y|y@x.de", "1|1|||X|x@x.de"}
                                      << QStringList{"Y <y@x.de>"} << QStringList{"Z <z@x.de>", "X <x@x.de>"};
}

void TestMailSend::recipients()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, to);
    QFETCH(QStringList, bcc);
    const int id = MailFixture::storedList(*doc, "Liste", entries);
    // recipients is static and takes only the list's model, so the split is tested without any UI.
    const KQRMailDialog::Recipients found = KQRMailDialog::recipients(doc->modelAddresslistItem(id));
    // Formats each recipient as "name <address>" to compare with the data columns.
    const auto shown = [](const QList<KQRMailDialog::Recipient> &list) {
        QStringList out;
        for (const auto &r : list)
            out << r.name + " <" + r.address + ">";
        return out;
    };
    QCOMPARE(shown(found.to), to);
    QCOMPARE(shown(found.bcc), bcc);
    // No row holds a malformed address, so nothing may land in invalid.
    QVERIFY(found.invalid.isEmpty());
}

void TestMailSend::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default subject") << KQRMailDialog::defaultSubject() << "Neubau Halle 3"
                                     << "Neubau Halle 3, Bautagesbericht 12 vom 04.03.14";
    // The project name's own placeholders are expanded too: "Halle $Nummer am $Datum" becomes
    // "Halle 12 am" plus the date.
    QTest::newRow("project name holding placeholders") << "$Projektname"
                                                       << "Halle $Nummer am $Datum"
                                                       << "Halle 12 am 04.03.14";
    // Every occurrence is replaced, but only with exact case, so $nummer and $DATUM stay.
    QTest::newRow("every occurrence, case-sensitive") << "$Nummer/$Nummer $nummer $DATUM"
                                                      << "P"
                                                      << "12/12 $nummer $DATUM";
}

void TestMailSend::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, project);
    QFETCH(QString, expected);
    // Guards the locale assumption behind the expected strings before fillPlaceholders is tested.
    const QString date = QLocale().toString(QDate(2014, 3, 4), QLocale::ShortFormat);
    QCOMPARE(date, QString("04.03.14"));
    QCOMPARE(KQRMailDialog::fillPlaceholders(text, project, "12", date), expected);
}

// ".pdf" is added unless the file name already ends in .pdf in any case. Only the file name
// counts, so the folder "a.pdf" does not, and "Bericht.txt" becomes "Bericht.txt.pdf".
void TestMailSend::pdfSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    QTest::newRow("no suffix") << "/a/Bericht"
                               << "/a/Bericht.pdf";
    QTest::newRow("other suffix") << "/a/Bericht.txt"
                                  << "/a/Bericht.txt.pdf";
    QTest::newRow("capitals") << "/a/Bericht.PDF"
                              << "/a/Bericht.PDF";
    QTest::newRow("mixed case") << "/a/Bericht.Pdf"
                                << "/a/Bericht.Pdf";
    QTest::newRow("dot in the folder only") << "/a.pdf/Bericht"
                                            << "/a.pdf/Bericht.pdf";
}

void TestMailSend::pdfSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QCOMPARE(KQRMailDialog::withPdfSuffix(chosen), path);
}

// Proposed name is "<project> - <number>.pdf". "Halle 3/4" becomes "Halle 3_4", and a comma
// becomes an underscore as well. An empty project leaves " - 12.pdf".
void TestMailSend::cleanAttachmentName_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Neubau Halle 3"
                           << "Neubau Halle 3 - 12.pdf";
    QTest::newRow("slash") << "Halle 3/4"
                           << "Halle 3_4 - 12.pdf";
    QTest::newRow("dot-dot") << "../../etc"
                             << "_.._etc - 12.pdf";
    QTest::newRow("empty") << ""
                           << " - 12.pdf";
    QTest::newRow("comma") << "Neubau Halle 3, Bauteil B"
                           << "Neubau Halle 3_ Bauteil B - 12.pdf";
}

// The save dialog's logged text is the proposed full path. No answer is queued, so the dialog
// counts as cancelled and only the proposal is checked.
void TestMailSend::cleanAttachmentName()
{
    QFETCH(QString, project);
    QFETCH(QString, name);
    setProject(project);
    const int id = standardList();
    dialog->slotDocumentOpened(doc.get());
    dialog->setSendEntryId(reportId);
    QVERIFY(!dialog->sendEmail(id)); // the save dialog is cancelled
    QCOMPARE(prompter->count(Prompter::SaveFile), 1);
    const auto &asked = prompter->log().first();
    QCOMPARE(asked.title, QString("Anhang speichern als PDF-Dokument"));
    QCOMPARE(asked.text, QDir(attachmentDir()).filePath(name));
}

// writableLocation plus "/attachments" is expected. The home-prefix check keeps removeRecursively
// from touching anything outside the home folder.
void TestMailSend::defaultAttachmentFolder()
{
    // Without a setting the attachments go below the desktop's Documents folder, made on demand.
    QSettings().remove(KQRMailDialog::stdMailAttachmentPDFDirSettingsKey);
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/attachments");
    QVERIFY(expected.startsWith(QDir::homePath() + '/'));
    // Removing it first proves attachmentFolder creates the folder.
    QDir(expected).removeRecursively();
    QCOMPARE(KQRMailDialog::attachmentFolder(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QVERIFY(QFileInfo(expected).isWritable());
}

// Runs once with and once without xdg-email on PATH. RecordingOpener records the URLs handed to
// the platform opener instead of opening them.
void TestMailSend::cancelledSaveDialogSendsNothing()
{
    RecordingOpener opener;
    for (bool xdg : {true, false}) {
        useXdgEmail(xdg);
        prompter->clear();
        const int id = standardList();
        bindAndChoose(id);
        MailFixture::button(*dialog, "pushButtonSend")->click();
        // The lists were saved and the dialog closed before the attachment was asked for.
        QVERIFY(dialog->isHidden());
        // The save dialog is the only prompt: no warning and no hint after cancelling.
        QCOMPARE(prompter->count(Prompter::SaveFile), 1);
        QCOMPARE(prompter->log().size(), 1);
        // Gives a wrongly started process time to write its record before its absence is checked.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(QDir(attachmentDir()).entryList(QDir::Files).isEmpty());
        // A cancelled dialog must not leave a PDF in the working folder either.
        QVERIFY(QDir::current().entryList({"*.pdf"}, QDir::Files).isEmpty());
    }
}

// The user types a name without suffix. The overwrite question must concern the completed
// "Bericht.pdf", and answering No must keep the old file and send nothing.
void TestMailSend::completedNameIsAskedAbout()
{
    // The dialog asked about "Bericht" only; the attachment would go to "Bericht.pdf".
    QDir().mkpath(attachmentDir());
    const QString kept = QDir(attachmentDir()).filePath("Bericht.pdf");
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const int id = standardList();
    dialog->slotDocumentOpened(doc.get());
    dialog->setSendEntryId(reportId);
    prompter->answerText(QDir(attachmentDir()).filePath("Bericht"));
    // Queued as the reply to the overwrite question.
    prompter->answer(QMessageBox::No);
    QVERIFY(!dialog->sendEmail(id));
    QCOMPARE(prompter->count(Prompter::Warning), 1);
    QVERIFY2(prompter->hasText("Bericht.pdf already exists."), qPrintable(prompter->dump()));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Unchanged content shows the PDF was never written over it.
    QCOMPARE(file.readAll(), QByteArray("mine"));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(record));
}

// The chosen path has no suffix and a non-ASCII folder. Subject and body hold placeholders, and
// the body has a line starting with "--".
void TestMailSend::xdgEmailGetsArguments()
{
    const int id = standardList();
    bindAndChoose(id);
    subject()->setText("$Projektname: Bericht $Nummer");
    body()->setPlainText("Guten Tag,\n\n-- anbei Bericht $Nummer vom $Datum & mehr.");
    const QString chosen = env->file("gewählt/Bericht zwölf");
    QDir().mkpath(QFileInfo(chosen).path());
    prompter->answerText(chosen);
    MailFixture::button(*dialog, "pushButtonSend")->click();
    QVERIFY(dialog->isHidden());
    // Waits up to 60 s, since the PDF is rendered before xdg-email starts.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);

    const QString pdf = chosen + ".pdf";
    // Expected order is --utf8, subject, body, the attachment with the added suffix, one --bcc per
    // BCC address, then the To addresses in entry order. The inactive and address-less entries are
    // absent.
    QCOMPARE(recorded(),
             (QStringList{"--utf8", "--subject", "Neubau Halle 3: Bericht 12", "--body",
                          "Guten Tag,\n\n-- anbei Bericht 12 vom 04.03.14 & mehr.", "--attach", pdf, "--bcc",
                          "weidner@example.org", "klein@example.org", "putz@example.org"}));
    QVERIFY(PdfTools::pdfPages(pdf) >= 1);
    QVERIFY(PdfTools::pdfTexts(pdf).join("\n").contains("12"));
    // The setting now points at the folder the user chose, which the next proposal starts from.
    QCOMPARE(QSettings().value(KQRMailDialog::stdMailAttachmentPDFDirSettingsKey).toString(),
             QFileInfo(chosen).absolutePath());
    QCOMPARE(prompter->log().size(), 1); // only the save dialog: no hint, the file is attached
    // The texts and lists were saved before sending.
    QCOMPARE(DocFixture::value("SELECT email_subject FROM kqr").toString(),
             QString("$Projektname: Bericht $Nummer"));
}

// With Thunderbird as the mail program, xdg-email hands it the attachment path inside
// quotes, where a quote ends the value and a comma separates attachments. The proposed
// name, made from document text, must do neither.
void TestMailSend::attachmentNameThroughThunderbird_data()
{
    // The first row's name would close the quoted value and add a bcc field if it reached the mail
    // program unchanged.
    QTest::addColumn<QString>("project");
    QTest::newRow("quote opening a field") << "Halle',bcc='spion@example.net',x='";
    QTest::newRow("comma") << "Neubau Halle 3, Bauteil B";
}

void TestMailSend::attachmentNameThroughThunderbird()
{
    // Only /usr/bin is searched, so the real xdg-email is used, never the recording one in
    // fakeBin.
    const QString xdgEmail = QStandardPaths::findExecutable("xdg-email", {"/usr/bin"});
    if (xdgEmail.isEmpty())
        QSKIP("xdg-email is not installed");
    QFETCH(QString, project);

    // The desktop: Thunderbird is the mail program, a stand-in that notes its arguments.
    const QString desktop = env->file("desktop");
    const QString tbRecord = desktop + "/thunderbird.args";
    QDir().mkpath(desktop + "/bin");
    QDir().mkpath(desktop + "/config");
    QDir().mkpath(desktop + "/data/applications");
    const auto write = [](const QString &path, const QString &text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    write(desktop + "/bin/thunderbird",
          QString("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(tbRecord));
    QFile(desktop + "/bin/thunderbird")
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(desktop + "/config/mimeapps.list",
          "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");
    write(desktop + "/data/applications/thunderbird.desktop",
          "[Desktop Entry]\nType=Application\nName=Thunderbird\nExec=thunderbird %u\n"
          "MimeType=x-scheme-handler/mailto;\n");
    QFile::remove(tbRecord);
    // Each variable changed below is saved first. The scope guard restores or unsets it even when
    // a failing check returns early.
    const QStringList names{"PATH", "XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "MAILER"};
    QMap<QString, QByteArray> saved;
    for (const QString &n : names)
        if (qEnvironmentVariableIsSet(qPrintable(n)))
            saved.insert(n, qgetenv(qPrintable(n)));
    const auto restore = qScopeGuard([&] {
        for (const QString &n : names)
            saved.contains(n) ? qputenv(qPrintable(n), saved.value(n)) : qunsetenv(qPrintable(n));
    });
    // Recording mail program first, then the real xdg-email's folder, then the original PATH.
    qputenv("PATH", QFile::encodeName(desktop + "/bin:" + QFileInfo(xdgEmail).path() + ":" + originalPath));
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(desktop + "/data"));
    qunsetenv("MAILER");

    // Set through the model and submitted, so the quotes and commas reach the database as data.
    doc->modelKqr()->setDataById(1, "name", project);
    QVERIFY(doc->modelKqr()->submitAll());
    const int id = MailFixture::storedList(*doc, "Bau", {"1|0|Bauleiter|Klein||klein@example.org"});
    dialog->slotDocumentOpened(doc.get());
    dialog->setSendEntryId(reportId);
    // The user takes the proposed name.
    QVERIFY(!dialog->sendEmail(id));
    const QString proposed = prompter->log().first().text;
    prompter->clear();
    prompter->answerText(proposed);
    QVERIFY(dialog->sendEmail(id));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tbRecord), 60000);

    QFile f(tbRecord);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> args = f.readAll().split('\0');
    args.removeLast();
    // Exactly "-compose" and one string of fields.
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.first(), QByteArray("-compose"));
    // Read the fields as Thunderbird does: key=value, split at commas outside quotes.
    const QString compose = QString::fromUtf8(args.last());
    QMap<QString, QString> fields;
    QString part;
    bool quoted = false;
    for (int i = 0; i <= compose.size(); ++i) {
        if (i == compose.size() || (compose.at(i) == ',' && !quoted)) {
            // section with only a start field keeps everything after the first '='.
            QString value = part.section('=', 1);
            if (value.startsWith('\'') && value.endsWith('\'') && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            fields.insert(part.section('=', 0, 0), value);
            part.clear();
            continue;
        }
        if (compose.at(i) == '\'')
            quoted = !quoted;
        part += compose.at(i);
    }
    // QMap keys come out sorted, hence the alphabetical list.
    QVERIFY2(fields.keys() == (QStringList{"attachment", "body", "subject", "to"}), qPrintable(compose));
    // The expected to value keeps a trailing comma.
    QCOMPARE(fields.value("to"), QString("klein@example.org,"));
    const QStringList attachments = fields.value("attachment").split(',');
    // Exactly one attachment, equal to the proposed file's canonical path. A comma left in the
    // name would split it into two.
    QCOMPARE(attachments, QStringList{QFileInfo(proposed).canonicalFilePath()});
    QVERIFY(PdfTools::pdfPages(attachments.first()) >= 1);
}

// Without xdg-email, the mail goes out as a mailto URL through the opener.
void TestMailSend::mailtoUrlDecodesBack()
{
    useXdgEmail(false);
    RecordingOpener opener;
    const int id = standardList();
    bindAndChoose(id);
    // Subject and body mix URL-reserved characters, a percent sign, newlines and umlauts that must
    // decode back unchanged.
    const QString s = "Bericht $Nummer: Müller & Söhne? #1 = gut";
    const QString b = "Grüße,\nA&B?C#D=E+F 100%\n\nÄÖÜß";
    subject()->setText(s);
    body()->setPlainText(b);
    prompter->answerText(env->file("anhang/Bericht.pdf"));
    MailFixture::button(*dialog, "pushButtonSend")->click();

    QCOMPARE(opener.opened.size(), 1);
    const QUrl url = opener.opened.first();
    QCOMPARE(url.scheme(), QString("mailto"));
    // The first To address is the URL path. The second To becomes a "to" item, giving four items
    // with bcc, subject and body.
    QCOMPARE(url.path(), QString("klein@example.org"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 4);
    QCOMPARE(query.queryItemValue("to", QUrl::FullyDecoded), QString("putz@example.org"));
    QCOMPARE(query.queryItemValue("bcc", QUrl::FullyDecoded), QString("weidner@example.org"));
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QString(s).replace("$Nummer", "12"));
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), b);
    // The mail program gets it as one plain ASCII text.
    const QByteArray wire = url.toEncoded();
    // Encoded form must be one ASCII line with no raw '#', which would start a fragment.
    QVERIFY(!wire.contains('#') && !wire.contains(' ') && !wire.contains('\n'));

    // The user is told to attach the file by hand, before the mail program opens.
    QCOMPARE(prompter->log().size(), 2);
    QCOMPARE(prompter->log().last().kind, Prompter::Warning);
    QCOMPARE(prompter->log().last().text,
             QString("Sie müssen den Anhang \n%1\n der Email manuell hinzufügen!")
                 .arg(env->file("anhang/Bericht.pdf")));
    // Restores PATH so the PDF tools can be found again.
    useXdgEmail(true); // poppler's tools again
    QVERIFY(PdfTools::pdfPages(env->file("anhang/Bericht.pdf")) >= 1);
    // The xdg-email route was never taken.
    QVERIFY(!QFile::exists(record));
}

// A single To address needs no "to" item, and the space in the subject is encoded as %20.
void TestMailSend::mailtoWithOneRecipient()
{
    KQRMailLauncher::Mail mail;
    mail.subject = "S 1";
    mail.body = "B";
    mail.to = QStringList{"a@x.de"};
    QCOMPARE(KQRMailLauncher::mailtoUrl(mail).toEncoded(), QByteArray("mailto:a@x.de?subject=S%201&body=B"));
    // xdg-email takes no empty option value.
    mail.subject.clear();
    mail.body.clear();
    mail.attachment = "/a/b.pdf";
    QCOMPARE(KQRMailLauncher::xdgEmailArguments(mail),
             (QStringList{"--utf8", "--attach", "/a/b.pdf", "a@x.de"}));
}

// The script is found and executable but cannot start. This must yield one critical "Fehler"
// message and no fallback to the mailto URL. init resets PATH for the next test.
void TestMailSend::mailProgramThatCannotStart()
{
    const QString broken = env->file("brokenbin");
    QDir().mkpath(broken);
    QFile script(broken + "/xdg-email");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(broken));
    RecordingOpener opener;
    const int id = standardList();
    dialog->slotDocumentOpened(doc.get());
    dialog->setSendEntryId(reportId);
    prompter->answerText(env->file("anhang/Kaputt.pdf"));
    QVERIFY(!dialog->sendEmail(id));
    QCOMPARE(prompter->count(Prompter::Critical), 1);
    QCOMPARE(prompter->log().last().title, QString("Fehler"));
    QVERIFY(prompter->log().last().text.startsWith("Der Versand ist fehlgeschlagen!"));
    QVERIFY(opener.opened.isEmpty());
}

// The window makes its own document, found by the object name "document". The dialog must be
// enabled while that document is open.
void TestMailSend::mainWindowCommands()
{
    // doc is left null, so the cleanup run after this test skips discarding.
    cleanup(); // the window brings its own document
    prompter->clear();
    KQRMainWindow w;
    KQRDocument *own = w.findChild<KQRDocument *>("document");
    QVERIFY(own && own->isStateValid());
    KQRMailDialog *mail = w.mailDialog();
    QVERIFY(mail);
    QVERIFY(mail->isEnabled()); // bound to the window's document
    QVERIFY(w.ui.actionEntrySendAsEmail->isEnabled());
    const int id = own->modelEntryAll()->data(0, "id", Qt::EditRole).toInt();

    // Pass 0 uses the menu action, pass 1 the pie menu. The modal hook records the entry id the
    // dialog opened for and rejects it; -2 means it never showed.
    for (int source = 0; source < 2; ++source) {
        int shownFor = -2;
        onModalDialog<KQRMailDialog>(this, [&shownFor](KQRMailDialog *d) {
            shownFor = d->sendEntryId();
            d->reject();
        });
        if (source == 0) {
            w.ui.actionEntrySendAsEmail->trigger();
        } else {
            // The report list's pie menu on the report's row.
            KQREntryListWidget *list = w.entryListWidget;
            // Opens the pie menu on row 0's "number" cell; the point is where the menu appears.
            list->display_piemenu_at(list->getModelAll()->index(0, "number"), QPoint(200, 200));
            QVERIFY(list->pieMenu()->isItemEnabled(KQREntryListWidget::ItemMail));
            list->pieMenu()->item(KQREntryListWidget::ItemMail)->click();
        }
        QCOMPARE(shownFor, id);
    }
    // Mailing follows the open document: after it is closed the dialog is unbound.
    QVERIFY(w.closeDocument(false));
    // Closing the document without saving unbinds the dialog, which disables it.
    QVERIFY(!mail->isEnabled());
}

QTEST_MAIN(TestMailSend)
#include "tst_mailsend.moc"
