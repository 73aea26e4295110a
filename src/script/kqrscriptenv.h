/*
 * Declares the object that prepares a QScriptEngine for the program's scripts (script files,
 * translations, task globals) and runs the import/export, photo album and printing work with them.
 * The process methods report success as a bool, except the upload album, which returns a string.
 * Script errors reach callers through a signal carrying the file, line and message.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QScriptValue>
#include <QString>

class KQRDocument;
class QScriptContext;
class QScriptEngine;

class KQRScriptEnv : public QObject
{
    Q_OBJECT
public:
    // Targets and modes reach the process methods as plain ints, so these enum values are the
    // numbers callers pass in.
    enum IMPORTEXPORT_TARGET { IMPORTEXPORT_TARGET_POCKETPC = 1 };
    enum IMPORTEXPORT_MODE {
        IMPORT_ENTRIES = 0,
        IMPORTEXPORT_NONE = 1,
        EXPORT_ENTRY = 2,
        EXPORT_COMPANYLIST = 3
    };
    enum PRINTING_TARGET { TARGET_PRINTER = 0, TARGET_PDF = 1, TARGET_PDF_ASK = 2, TARGET_PICTURES = 3 };
    enum PRINTING_MODE { MODE_ENTRIES = 0, MODE_ENTRIES2 = 1, MODE_EMPTYFORM = 2, MODE_COMPANYLIST = 3 };

    explicit KQRScriptEnv(QObject *parent = nullptr);

    void execScriptFile(QScriptEngine &engine, const QString &file, const QString &folder);
    void setupEngineI18n(QScriptEngine &engine);
    void setupEngineTask(QScriptEngine &engine, const QList<int> &ids, int id);

    // The target and mode ints are meant to take the IMPORTEXPORT_TARGET and IMPORTEXPORT_MODE
    // values above.
    bool processImportExport(int target, int mode, KQRDocument *doc, int entryId);
    bool processPhotoAlbum(KQRDocument *doc, int layout);
    QString processPhotoAlbum4Upload(KQRDocument *doc, const QString &file, const QString &folder);
    // The target and mode ints are meant to take the PRINTING_TARGET and PRINTING_MODE values
    // above.
    bool processPrinting(int target, int mode, KQRDocument *doc, const QList<int> &ids, QString pdfPath,
                         QList<QString> *pictures, const QString &highlight, bool caseSensitive,
                         bool wholeWord);

    // The default PDF name of a print run asking for its path.
    static QString defaultPdfName(int mode, KQRDocument *doc, const QList<int> &ids);

    static QMap<QString, QString> mtr;

signals:
    // The file, line and message of a failed script, for callers that show or log script errors.
    void scriptErrorOccured(const QString &file, int line, const QString &message);

private:
    // Has the shape of a native script function (context and engine in, script value out), so it
    // can be installed into an engine as a callable function.
    static QScriptValue funcI18nTr(QScriptContext *context, QScriptEngine *engine);
    void setupTaskGlobals(QScriptEngine &engine, KQRDocument *doc, bool withIoGui);
};

// The font script of a print run, built from "fonts.txt" (or the default fonts without one).
QString make_font_js();
QString make_font_js(const QString &fontsTxtPath);
