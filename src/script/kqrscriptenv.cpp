/*
 * Runs the application's JavaScript tasks (import/export, photo albums and printing), each in a
 * fresh QScriptEngine, after installing tr, the document object, the task description and,
 * depending on the task, the I/O, GUI or print-manager globals. Script files come from the scripts
 * folder or a chosen folder. Uncaught exceptions are reported through scriptErrorOccured rather
 * than returned, so the process methods' results reflect only dialogs, readable files and how far
 * printing got. Printing drives a print manager over one QPicture per page or over a QPrinter.
 * make_font_js turns fonts.txt into the createFonts script that processPrinting evaluates.
 */
#include "script/kqrscriptenv.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/printdialogprovider.h"
#include "platform/savefile.h"
#include "printing/cwkpdffile.h"
#include "printing/kqrprinttextmodel.h"
#include "printlib/backend.h"
#include "printlib/manager.h"
#include "printlib/scriptenv/scriptenv.h"
#include "script/kqrscriptdocument.h"
#include "script/kqrscriptio.h"
#include "script/scriptsfolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPicture>
#include <QPrinter>
#include <QScriptContext>
#include <QScriptEngine>

#include <memory>

// Shared by every engine: each setupEngineI18n call replaces its contents, and the static
// funcI18nTr reads it to override translated texts.
QMap<QString, QString> KQRScriptEnv::mtr;

KQRScriptEnv::KQRScriptEnv(QObject *parent) : QObject(parent)
{
}

void KQRScriptEnv::execScriptFile(QScriptEngine &engine, const QString &file, const QString &folder)
{
    // An empty folder means the scripts folder.
    const QString path = folder.isEmpty() ? scriptsFolder() + '/' + file : folder + '/' + file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        emit scriptErrorOccured(path, 0, tr("Die Script-Datei %1 wurde nicht gefunden!").arg(path));
        return;
    }
    QByteArray bytes = f.readAll();
    // Bytes from the first NUL on are dropped, and the rest is read as Latin-1 with line numbers
    // counted from 1.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    engine.evaluate(QString::fromLatin1(bytes), QString(), 1);
    if (engine.hasUncaughtException()) {
        const QString message =
            engine.uncaughtException().toString() + "\n\n" + engine.uncaughtExceptionBacktrace().join("\n");
        const int line = engine.uncaughtExceptionLineNumber();
        // The exception is cleared after its line is read, so the next file evaluated on the same
        // engine is not reported as failing too.
        engine.clearExceptions();
        emit scriptErrorOccured(path, line, message);
    }
}

void KQRScriptEnv::setupEngineI18n(QScriptEngine &engine)
{
    // mtr is cleared before tr is installed and filled afterwards from KQRPrintTextModel.
    mtr.clear();
    engine.globalObject().setProperty("tr", engine.newFunction(funcI18nTr));
    mtr = KQRPrintTextModel::getValues();
}

QScriptValue KQRScriptEnv::funcI18nTr(QScriptContext *context, QScriptEngine *)
{
    // Accepts tr(text) or tr(text, disambiguation) and throws a script error for any other
    // argument count or a non-string argument.
    const int n = context->argumentCount();
    if (n < 1 || n > 2)
        return context->throwError(tr("Ein oder zwei Parameter erwartet (%1)").arg(n));
    if (!context->argument(0).isString())
        return context->throwError(tr("Der erste Parameter muss ein String sein"));
    if (n == 2 && !context->argument(1).isString())
        return context->throwError(tr("Der zweite Parameter muss ein String sein"));
    // Qt 5 reads source texts as UTF-8; Latin-1 bytes would turn umlauts into "?".
    const QByteArray source = context->argument(0).toString().toUtf8();
    const QByteArray disambiguation = n == 2 ? context->argument(1).toString().toUtf8() : QByteArray();
    const QString translated = QCoreApplication::translate("Scripts", source.constData(),
                                                           n == 2 ? disambiguation.constData() : nullptr);
    // The translated text is the key into mtr, so an own text replaces a translation by its
    // translated form; with no non-empty entry, the Qt translation is returned, or the source text
    // when none exists.
    const QString own = mtr.value(translated);
    return QScriptValue(own.isEmpty() ? translated : own);
}

void KQRScriptEnv::setupEngineTask(QScriptEngine &engine, const QList<int> &ids, int id)
{
    // Scripts see task.entry_id and task.entry_ids, an array in the order given; import/export
    // passes an empty list, and printing passes -1 as the id.
    QScriptValue task = engine.newObject();
    task.setProperty("entry_id", id);
    QScriptValue list = engine.newArray(uint(ids.size()));
    for (int i = 0; i < ids.size(); ++i)
        list.setProperty(quint32(i), ids.at(i));
    task.setProperty("entry_ids", list);
    engine.globalObject().setProperty("task", task);
}

void KQRScriptEnv::setupTaskGlobals(QScriptEngine &engine, KQRDocument *doc, bool withIoGui)
{
    // tr and document are always installed, and the I/O and GUI APIs only when withIoGui is set;
    // processPrinting installs its globals itself instead.
    setupEngineI18n(engine);
    KQRScriptDocument::setupScriptEngine(doc, &engine);
    if (withIoGui) {
        KQRScriptIoAPI::setupScriptEngine(&engine);
        KQRScriptGuiAPI::setupScriptEngine(&engine);
    }
}

bool KQRScriptEnv::processImportExport(int target, int mode, KQRDocument *doc, int entryId)
{
    QScriptEngine engine;
    setupTaskGlobals(engine, doc, true);
    setupEngineTask(engine, {}, entryId);
    execScriptFile(engine, "common.js", QString());
    execScriptFile(engine, "importexport-common.js", QString());
    // The result is true even when a script failed. A mode file runs only for the POCKETPC target,
    // and an unknown mode runs just the two common files.
    if (target == IMPORTEXPORT_TARGET_POCKETPC) {
        const char *file = mode == IMPORT_ENTRIES       ? "import-pocketpc-entry.js"
                           : mode == EXPORT_ENTRY       ? "export-pocketpc-entry.js"
                           : mode == EXPORT_COMPANYLIST ? "export-pocketpc-companylist.js"
                                                        : nullptr;
        if (file)
            execScriptFile(engine, file, QString());
    }
    return true;
}

bool KQRScriptEnv::processPhotoAlbum(KQRDocument *doc, int layout)
{
    static const char *files[] = {"photoalbum-tab.js", "photoalbum.js", "photoalbum-ot.js"};
    QString file, folder;
    // Layouts 0 to 2 select a built-in file in the scripts folder, and 3 lets the user choose any
    // .js file; cancelling, or any other number, returns false before an engine is made.
    if (layout >= 0 && layout <= 2) {
        file = files[layout];
    } else if (layout == 3) {
        const QString chosen = KQRFileDialogHelper::getOpenFileName(
            nullptr, tr("Layout-Datei auswählen"), scriptsFolder(), tr("Fotoalbum Layout Dateien (*.js)"),
            nullptr, {}, KQRFileDialogHelper::FD_NONE);
        if (chosen.isEmpty())
            return false;
        // Separators are normalized so QFileInfo splits the chosen path into the file name and
        // folder that execScriptFile joins again with '/'.
        const QFileInfo info(QDir::fromNativeSeparators(chosen));
        file = info.fileName();
        folder = info.path();
    } else {
        return false;
    }
    QScriptEngine engine;
    setupTaskGlobals(engine, doc, true);
    execScriptFile(engine, "common.js", QString());
    execScriptFile(engine, file, folder);
    return true;
}

QString KQRScriptEnv::processPhotoAlbum4Upload(KQRDocument *doc, const QString &file, const QString &folder)
{
    const QString common = scriptsFolder() + "/common.js";
    const QString layout = (folder.isEmpty() ? scriptsFolder() : folder) + '/' + file;
    // Both files are opened first, so an unreadable one is returned by its path without running
    // anything; an empty result means both scripts were run.
    for (const QString &path : {common, layout}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return path;
    }
    QScriptEngine engine;
    setupTaskGlobals(engine, doc, true);
    execScriptFile(engine, "common.js", QString());
    execScriptFile(engine, file, folder);
    return QString();
}

QString KQRScriptEnv::defaultPdfName(int mode, KQRDocument *doc, const QList<int> &ids)
{
    KQRSqlTableModel *kqr = doc->modelKqr();
    // The project name comes from the record with id 1 of the kqr model. Example: project "Bau"
    // and entry number "7" give "Bau - Bericht 7.pdf" while the text is untranslated. An entry
    // mode whose first id has no row falls through to "Bau.pdf".
    const QString project =
        kqr ? kqr->data(kqr->index(kqr->rowById(1), kqr->fieldIndex("name")), Qt::EditRole).toString()
            : QString();
    if (mode == MODE_ENTRIES || mode == MODE_ENTRIES2) {
        KQRSqlTableModel *entries = doc->modelEntryAll();
        const int row = ids.isEmpty() || !entries ? -1 : entries->rowById(ids.first());
        if (row >= 0) {
            const QString number =
                entries->data(entries->index(row, entries->fieldIndex("number")), Qt::EditRole).toString();
            return tr("%1 - Bericht %2.pdf").arg(project, number);
        }
    } else if (mode == MODE_EMPTYFORM) {
        return tr("%1 - Formular.pdf").arg(project);
    }
    return tr("%1.pdf").arg(project);
}

bool KQRScriptEnv::processPrinting(int target, int mode, KQRDocument *doc, const QList<int> &ids,
                                   QString pdfPath, QList<QString> *pictures, const QString &highlight,
                                   bool caseSensitive, bool wholeWord)
{
    std::unique_ptr<QPicture> picture;
    std::unique_ptr<QPrinter> printer;
    // Exactly one of picture and printer is created: a picture for the preview target, and a
    // full-page A4 portrait high-resolution printer for every other target.
    if (target == TARGET_PICTURES) {
        picture = std::make_unique<QPicture>();
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
    }
    // A cancelled save dialog leaves pdfPath empty, which the check below turns into a false
    // result.
    if (target == TARGET_PDF_ASK)
        pdfPath =
            KQRFileDialogHelper::getSaveFileName(nullptr, tr("PDF erzeugen"), defaultPdfName(mode, doc, ids),
                                                 "PDF (*.pdf)", nullptr, {}, KQRFileDialogHelper::FD_NONE);
    // The PDF takes its name only once it is whole; an earlier file of the name stays till then.
    CWkPdfFile pdfFile;
    if (target == TARGET_PDF || target == TARGET_PDF_ASK) {
        QString error;
        if (pdfPath.isEmpty() || !pdfFile.start(pdfPath, &error))
            return false;
        // The printer writes to pdfFile's writing path, not to pdfPath itself.
        printer->setOutputFileName(pdfFile.writingPath());
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else if (target == TARGET_PRINTER) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        // Cancelling the print dialog returns false before any script runs.
        if (!PrintDialogProvider::instance()->exec(printer.get(), nullptr))
            return false;
    }

    // Teardown order matters: the manager first, then the adapter, then the engine.
    auto engine = std::make_unique<QScriptEngine>();
    setupEngineI18n(*engine);
    KQRScriptDocument::setupScriptEngine(doc, engine.get());
    QPaintDevice *device = picture ? static_cast<QPaintDevice *>(picture.get()) : printer.get();
    auto adapter = std::make_unique<print::adapter::PrintQTAdapter>(device);
    auto manager = std::make_unique<print::PrintManager>(*adapter);
    print::scriptenv::setupEngine(engine.get(), *manager);
    setupEngineTask(*engine, ids, -1);

    // A null highlight leaves the manager's text unchanged, while an empty but non-null one is
    // passed on.
    if (!highlight.isNull())
        manager->setFlowHighlightText(highlight);
    manager->setFlowHighlightCaseSensitive(caseSensitive);
    manager->setFlowHighlightFindWord(wholeWord);

    execScriptFile(*engine, "common.js", QString());
    // The font script is built in memory: the scripts folder may be read-only.
    engine->evaluate(make_font_js(), scriptsFolder() + "/fontcreate.js", 1);
    if (engine->hasUncaughtException()) {
        emit scriptErrorOccured(scriptsFolder() + "/fontcreate.js", engine->uncaughtExceptionLineNumber(),
                                engine->uncaughtException().toString());
        engine->clearExceptions();
    }
    execScriptFile(*engine, "print-common.js", QString());
    // MODE_ENTRIES and MODE_ENTRIES2 share one script. An unknown mode runs no mode script, and
    // the error report below then names print-common.js.
    const char *modeFile = (mode == MODE_ENTRIES || mode == MODE_ENTRIES2) ? "print-entries.js"
                           : mode == MODE_EMPTYFORM                        ? "print-emptyform.js"
                           : mode == MODE_COMPANYLIST                      ? "print-companylist.js"
                                                                           : nullptr;
    if (modeFile)
        execScriptFile(*engine, modeFile, QString());

    // QPicture::save does not notice a full disk and reports a cut-off page as saved: the page
    // is written unbuffered, so a failed write shows. An unwritten page keeps its place in the
    // list and shows white; the first failure is reported.
    bool picturesSaved = true;
    auto savePicture = [&](QPicture &pic) {
        // Each page takes a fresh temporary file name from the document; an empty name means no
        // temporary folder and is reported with its own reason.
        const QString path = doc->getFreeTempFile("pic");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pic.save(&buffer);
        QString why;
        if (path.isEmpty() || !writeWhole(path, bytes, &why)) {
            if (path.isEmpty())
                why = tr("Kein temporärer Ordner verfügbar.");
            if (picturesSaved)
                emit scriptErrorOccured(
                    path, 0, tr("Eine Seite der Vorschau konnte nicht gespeichert werden: %1").arg(why));
            picturesSaved = false;
        }
        if (!path.isEmpty() && pictures)
            pictures->append(path);
    };

    // A layout that stops early (a font, layout, frame or page missing, or content that fits
    // no frame) leaves the rest of the printout unset: that is reported, and only the preview
    // shows how far it got; a printer or PDF gets nothing that looks whole.
    const bool complete = manager->prepareOutput();
    if (!complete) {
        emit scriptErrorOccured(scriptsFolder() + '/' + (modeFile ? modeFile : "print-common.js"), 0,
                                tr("Der Ausdruck konnte nicht vollständig gesetzt werden: Eine Schrift, "
                                   "ein Layout, ein Rahmen oder eine Seite fehlt, oder ein Inhalt passt in "
                                   "keinen Rahmen."));
        if (printer)
            printer->abort();
    }
    // Previews draw every page even when the layout is incomplete, while printers and PDFs draw
    // only a complete layout. From the second page on, a fresh QPicture is swapped into the
    // adapter before the finished one is saved, so drawing always goes to the current page's
    // picture.
    for (unsigned long i = 0; (complete || picture) && i < manager->getPageCount(); ++i) {
        if (i > 0) {
            if (picture) {
                auto next = std::make_unique<QPicture>();
                adapter->replacePaintdev(next.get());
                savePicture(*picture);
                picture = std::move(next);
            } else {
                printer->newPage();
            }
        }
        manager->drawPage(i);
    }
    manager.reset();
    adapter.reset();
    engine.reset();
    // The last page has no following page to trigger its save in the loop, so it is saved here,
    // after the manager and adapter are released.
    if (picture)
        savePicture(*picture);
    printer.reset();
    // An incomplete layout or an unsaved preview page gives false even though the output was
    // produced.
    if (!complete || !picturesSaved)
        return false;
    QString error;
    // Only a started PDF file is committed; printer and picture targets that get this far return
    // true.
    return !pdfFile.isStarted() || pdfFile.commit(&error);
}

// --- fonts

namespace
{
// A JS string literal of text: quotes and backslashes escaped.
QString jsString(const QString &text)
{
    QString out = text;
    // Backslashes are doubled first so the backslashes added for quotes and line breaks are not
    // escaped again, e.g. a"b becomes "a\"b".
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n").replace('\r', "\\r");
    return '"' + out + '"';
}
} // namespace

QString make_font_js()
{
    // Reads fonts.txt from the scripts folder.
    return make_font_js(scriptsFolder() + "/fonts.txt");
}

QString make_font_js(const QString &fontsTxtPath)
{
    QFile in(fontsTxtPath);
    // Without a readable fonts.txt, a fixed set of six fonts (f1 to f5 and f2b) is returned.
    if (!in.open(QIODevice::ReadOnly)) {
        return "function createFonts()\n"
               " {\n"
               "print.manager.createFont(\"f1\", \"Arial\", [print.flags.UNIT_LOMETRIC, 70], true,  false);\n"
               "print.manager.createFont(\"f2\", \"Arial\", [print.flags.UNIT_LOMETRIC, 37], false, false);\n"
               "print.manager.createFont(\"f2b\", \"Arial\", [print.flags.UNIT_LOMETRIC, 37], true, false);\n"
               "print.manager.createFont(\"f3\", \"Arial\", [print.flags.UNIT_LOMETRIC, 41], true,  false);\n"
               "print.manager.createFont(\"f4\", \"Arial\", [print.flags.UNIT_LOMETRIC, 20], false, false);\n"
               "print.manager.createFont(\"f5\", \"Arial\", [print.flags.UNIT_LOMETRIC, 30], false, false);\n"
               " }\n"
               " \n";
    }
    QString out = " function createFonts() { \n";
    while (true) {
        // readLine(1000) reads at most 999 bytes, so a line that long with no newline did not fit.
        QByteArray line = in.readLine(1000);
        if (line.isEmpty())
            break;
        if (line.size() >= 999 && !line.endsWith('\n'))
            break; // an overlong line ends the list
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Blank lines and lines starting with ';' are skipped.
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        QList<QByteArray> fields;
        int start = 0;
        // Splits at up to six commas, leaving any rest in a seventh field. A line needs at least
        // five fields (font id, family, size and two flags), and only these first five are used.
        for (int commas = 0; commas < 6; ++commas) {
            const int c = line.indexOf(',', start);
            if (c < 0)
                break;
            fields.append(line.mid(start, c - start));
            start = c + 1;
        }
        fields.append(line.mid(start));
        if (fields.size() < 5)
            continue;
        // Only a whole number as size: anything else would be pasted into the script as code.
        bool ok = false;
        const int size = fields.at(2).trimmed().toInt(&ok);
        if (!ok)
            continue;
        // A flag field starting with '0' gives false, and anything else, including an empty field
        // or one led by a space, gives true. Example: the line f1,Arial,70,1,0 yields
        // createFont("f1", "Arial", [print.flags.UNIT_LOMETRIC, 70], true, false).
        auto flag = [](const QByteArray &f) { return f.startsWith('0') ? "false" : "true"; };
        out +=
            QString("  print.manager.createFont(%1, %2, [print.flags.UNIT_LOMETRIC, %3], %4, %5);\n")
                .arg(jsString(QString::fromLatin1(fields.at(0))), jsString(QString::fromLatin1(fields.at(1))))
                .arg(size)
                .arg(flag(fields.at(3)), flag(fields.at(4)));
    }
    out += "}\n";
    return out;
}
