/*
 * Tests the script host, KQRScriptEnv, by running small scripts and checking what comes back: the
 * order in which the common and task files run, the path, line and text of each scriptErrorOccured
 * signal, tr, the task object, the photo album tasks, and which files the io streams may open.
 * Each test writes scripts into the scripts folder with writeScript, builds a fresh host and often
 * a QSignalSpy, then compares messages(), the spy's arguments or the engine's global "result".
 * QtTest calls initTestCase once before all tests and init before each one, so setUp runs first
 * and reset runs before every test.
 */
#include "platform/opener.h"
#include "platform/tempfolder.h"
#include "script/kqrscriptio.h"
#include "scripttestbase.h"

#include <QScriptEngine>

// The script host: files, errors, tr, task, and what io and gui let a script reach.
class TestScriptHost : public QObject, ScriptTestBase
{
    Q_OBJECT

    // Runs one file of the scripts folder in an engine with io and gui; returns the engine's
    // global "result" as text.
    QString runWithIo(const QByteArray &code)
    {
        // Every call writes the same name, t.js, so a test that calls this several times runs only
        // its latest code.
        writeScript("t.js", code);
        KQRScriptEnv host;
        // The spy exists before execution, so an error is only logged here and the test fails on
        // the returned result instead.
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QScriptEngine engine;
        // Both APIs must be installed before the file runs, otherwise io and gui are undefined in
        // the script.
        KQRScriptIoAPI::setupScriptEngine(&engine);
        KQRScriptGuiAPI::setupScriptEngine(&engine);
        host.execScriptFile(engine, "t.js", QString());
        if (!spy.isEmpty())
            qWarning() << spy.first();
        // If the script never sets result, this returns "undefined".
        return engine.globalObject().property("result").toString();
    }

private slots:
    void initTestCase() { setUp(); }
    void init() { reset(); }

    void missingTaskScriptGivesOneErrorAfterCommonFiles()
    {
        writeScript("common.js", "gui.api.information('c', 'common', gui.flags.Ok);");
        writeScript("importexport-common.js", "gui.api.information('c', 'ie-common', gui.flags.Ok);");
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        // The host returns true even though the task script is missing; the common files run
        // first, as the order of messages() shows.
        QVERIFY(host.processImportExport(KQRScriptEnv::IMPORTEXPORT_TARGET_POCKETPC,
                                         KQRScriptEnv::IMPORT_ENTRIES, nullptr, -1));
        QCOMPARE(messages(), QStringList({"common", "ie-common"}));
        QCOMPARE(spy.count(), 1);
        const QString path = scripts + "/import-pocketpc-entry.js";
        QCOMPARE(spy.at(0).at(0).toString(), path);
        QCOMPARE(spy.at(0).at(1).toInt(), 0);
        QCOMPARE(spy.at(0).at(2).toString(), QString("Die Script-Datei %1 wurde nicht gefunden!").arg(path));

        // Other targets and mode 1 run the two common files only.
        spy.clear();
        // Target 0, and mode IMPORTEXPORT_NONE on target 1, run only the two common files and
        // report no missing task script.
        QVERIFY(host.processImportExport(0, KQRScriptEnv::IMPORT_ENTRIES, nullptr, -1));
        QVERIFY(host.processImportExport(1, KQRScriptEnv::IMPORTEXPORT_NONE, nullptr, -1));
        QCOMPARE(spy.count(), 0);
    }

    void syntaxErrorInCommonDoesNotStopTheNextFile()
    {
        writeScript("common.js", "var a = ;\n");
        writeScript("importexport-common.js", "gui.api.information('c', 'ran', gui.flags.Ok);");
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        host.processImportExport(0, 0, nullptr, -1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), scripts + "/common.js");
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        QVERIFY(spy.at(0).at(2).toString().contains("SyntaxError"));
        // The error text holds a blank line between its parts.
        QVERIFY(spy.at(0).at(2).toString().contains("\n\n"));
        QCOMPARE(messages(), QStringList({"ran"}));
    }

    void bytesAreLatin1UpToTheFirstNul()
    {
        // Bytes \xfc and \xdf read as Latin-1 give "ü" and "ß", and fromCharCode(0xe9) is one
        // character long, so the result is "Grüß" + 1 = "Grüß1".
        QByteArray code = "var result = 'Gr\xfc\xdf' + String.fromCharCode(0xe9).length;";
        // An explicit length of 22 keeps the NUL byte; the reassignment after it must not run.
        code += QByteArray("\0result = 'after nul';", 22);
        QCOMPARE(runWithIo(code), QString::fromUtf8("Grüß1"));
    }

    void emptyAndNullFolderBothMeanTheScriptsFolder()
    {
        writeScript("a.js", "var result = 'a';");
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        // A null and an empty QString are both tried, and each must find a.js in the scripts
        // folder.
        for (const QString &folder : {QString(), QString("")}) {
            QScriptEngine engine;
            host.execScriptFile(engine, "a.js", folder);
            QCOMPARE(engine.globalObject().property("result").toString(), QString("a"));
        }
        QCOMPARE(spy.count(), 0);
    }

    void trChecksItsArgumentsAndFallsBackOnEmptyOverrides()
    {
        KQRScriptEnv host;
        QScriptEngine engine;
        host.setupEngineI18n(engine);
        const struct {
            const char *code;
            const char *result;
        } cases[] = {
            {"tr()", "Error: Ein oder zwei Parameter erwartet (0)"},
            {"tr('a','b','c')", "Error: Ein oder zwei Parameter erwartet (3)"},
            {"tr(5)", "Error: Der erste Parameter muss ein String sein"},
            {"tr('a', 5)", "Error: Der zweite Parameter muss ein String sein"},
            {"tr('Bautagesbericht')", "Bautagesbericht"},
            {"tr('Leer')", "Leer"},
            {"tr('Seite')", "Blatt"},
        };
        // mtr is static and is read when tr is called, so entries added after setupEngineI18n
        // still apply. An empty override falls back to the key, and a key with no entry comes back
        // as itself.
        KQRScriptEnv::mtr.insert("Leer", "");
        KQRScriptEnv::mtr.insert("Seite", "Blatt");
        for (const auto &c : cases) {
            // The "Error: " prefix is how an Error value prints with toString; clearExceptions
            // stops one case's exception from reaching the next.
            QCOMPARE(engine.evaluate(c.code).toString(), QString::fromLatin1(c.result));
            engine.clearExceptions();
        }
    }

    void taskObjectPerTask()
    {
        writeScript("common.js", "");
        writeScript("importexport-common.js", "");
        writeScript("export-pocketpc-entry.js",
                    "gui.api.information('t', task.entry_id + '/' + task.entry_ids.length, gui.flags.Ok);");
        writeScript("import-pocketpc-entry.js",
                    "gui.api.information('t', task.entry_id + '/' + task.entry_ids.length, gui.flags.Ok);");
        KQRScriptEnv host;
        // Target 1 picks the pocketpc scripts. An import gets entry_id -1 and an export gets the
        // id passed in; with nullptr both get an empty entry_ids, which gives "-1/0" and "42/0".
        host.processImportExport(1, KQRScriptEnv::IMPORT_ENTRIES, nullptr, -1);
        host.processImportExport(1, KQRScriptEnv::EXPORT_ENTRY, nullptr, 42);
        QCOMPARE(messages(), QStringList({"-1/0", "42/0"}));

        QScriptEngine engine;
        // The id list becomes a script array, joined here as "3,5,8".
        host.setupEngineTask(engine, {3, 5, 8}, -1);
        QCOMPARE(engine.evaluate("task.entry_ids.join(',') + ';' + task.entry_id").toString(),
                 QString("3,5,8;-1"));
    }

    void photoAlbumTasksRunOnlyWhatExists()
    {
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        // Layout 3 with a cancelled dialog and layout 4 run nothing.
        prompter->answerText(QString());
        QVERIFY(!host.processPhotoAlbum(nullptr, 3));
        QVERIFY(!host.processPhotoAlbum(nullptr, 4));
        QCOMPARE(spy.count(), 0);
        // Without common.js nothing runs and its path comes back, even with the layout missing too.
        QCOMPARE(host.processPhotoAlbum4Upload(nullptr, "none.js", QString()), scripts + "/common.js");
        writeScript("common.js", "");
        QCOMPARE(host.processPhotoAlbum4Upload(nullptr, "none.js", QString()), scripts + "/none.js");
        QCOMPARE(spy.count(), 0);
    }

    void streamsOpenCreateAndFlushAtTaskEnd()
    {
        const QString dir = TempFolder::createDir("io");
        const QString missing = dir + "/missing.txt";
        const QString out = dir + "/out.txt";
        const QByteArray code = QString("var r = io.api.openFileStream('%1', io.flags.ReadOnly);"
                                        "var w = io.api.openFileStream('%2', io.flags.WriteOnly);"
                                        "w.write('Zeile 1\\nZeile 2');"
                                        "var result = (r === null) + ',' + (w !== null);")
                                    .arg(missing, out)
                                    .toUtf8();
        // ReadOnly on a missing file gives null and leaves no file behind, while WriteOnly creates
        // one. The text is in the file after the run with no explicit close.
        QCOMPARE(runWithIo(code), QString("true,true"));
        QVERIFY(!QFile::exists(missing));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Zeile 1\nZeile 2"));

        const QByteArray read =
            QString("var s = io.api.openFileStream('%1', io.flags.ReadOnly | io.flags.Text);"
                    "var result = s.readLine() + '|' + s.pos() + '|' + s.atEnd() + '|' + "
                    "s.readAll() + '|' + s.atEnd() + '|' + s.seek(6) + '|' + s.read(1);")
                .arg(out)
                .toUtf8();
        // readLine gives "Zeile 1" and moves the position to 8 (7 characters plus the newline).
        // readAll takes "Zeile 2" and reaches the end. seek(6) goes back to the '1' of "Zeile 1",
        // which read(1) returns.
        QCOMPARE(runWithIo(read), QString("Zeile 1|8|false|Zeile 2|true|true|1"));
    }

    // io, gui and the streams io hands out show their own methods and nothing of QObject.
    void objectsShowOnlyTheirOwnMethods()
    {
        const QString file = TempFolder::createDir("io") + "/s.txt";
        const QByteArray code =
            QString("var hidden = ['objectName', 'objectNameChanged', 'destroyed', 'deleteLater'];"
                    "function inherited(o) { return hidden.filter(function (n) { return o[n] !== undefined; "
                    "}).join('+'); }"
                    "var s = io.api.openFileStream('%1', io.flags.WriteOnly);"
                    "var result = [inherited(io.api), inherited(gui.api), inherited(s),"
                    " typeof s.write, typeof gui.api.shellExec].join('|');")
                .arg(file)
                .toUtf8();
        // Each inherited() returns an empty string, so three empty fields are followed by the two
        // typeof values.
        QCOMPARE(runWithIo(code), QString("|||function|function"));
    }

    void accessBeyondWhatWasGivenIsRefused()
    {
        const QString home = env->file("home/secret.txt");
        QFile h(home);
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.write("geheim");
        h.close();
        const QString dir = TempFolder::createDir("io");
        // The link sits inside the allowed temp folder but points to the home file, so opening it
        // must still be refused.
        QVERIFY(QFile::link(home, dir + "/link.txt"));
        writeScript("data.txt", "lesbar");
        const struct {
            QString path;
            // Mode 1 reads and mode 2 writes, as the case comments show.
            int mode;
            bool open;
        } cases[] = {
            {home, 1, false}, // a file of the user's own
            {home, 2, false},
            {dir + "/../../home/secret.txt", 1, false}, // out through ".."
            {dir + "/link.txt", 1, false},              // a symlink pointing out
            {dir + "/link.txt", 2, false},
            {scripts + "/data.txt", 1, true},  // the scripts folder reads
            {scripts + "/data.txt", 2, false}, // but is not written
            {dir + "/new.txt", 2, true},       // the private temp folder
        };
        for (const auto &c : cases) {
            const QByteArray code = QString("var result = String(io.api.openFileStream('%1', %2) !== null);")
                                        .arg(c.path)
                                        .arg(c.mode)
                                        .toUtf8();
            QCOMPARE(runWithIo(code), QString(c.open ? "true" : "false"));
        }
        // The home file still holds its 6 bytes "geheim", so no refused write truncated it.
        QCOMPARE(QFile(home).size(), qint64(6));

        // A path the user chose in a dialog of this task may be written.
        const QByteArray chosen =
            "var p = gui.api.getSaveFileName2('', '/tmp');"
            "var result = String(io.api.openFileStream(p, io.flags.WriteOnly) !== null);";
        prompter->clear();
        // The prompter returns the home path as the chosen file, and this choice is what makes
        // writing there allowed.
        prompter->answerText(home);
        QCOMPARE(runWithIo(chosen), QString("true"));
        // The dialog started in the folder the script named.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, Prompter::SaveFile);
        // The dialog's starting folder comes from the script's second argument.
        QCOMPARE(prompter->log().first().text, QString("/tmp"));
    }

    void guiButtonsAndShellExec()
    {
        prompter->answer(QMessageBox::No);
        // 65536 and 16384 are the values of QMessageBox::No and QMessageBox::Yes.
        QCOMPARE(runWithIo("var result = gui.api.warning('T', 'w', gui.flags.Yes | gui.flags.No);"),
                 QString("65536"));
        // question takes one button code: a sum of two shows neither.
        const QString both =
            runWithIo("var result = gui.api.question('T', 'q', gui.flags.Yes | gui.flags.No);");
        QVERIFY(both != "16384" && both != "65536");
        QCOMPARE(runWithIo("var result = gui.api.question('T', 'q', gui.flags.Yes);"), QString("16384"));

        RecordingOpener opener;
        const QString dir = TempFolder::createDir("album");
        // The space and '#' in the name check that the URL turns back into the same local path.
        const QString page = dir + "/Seite 1 #2.html";
        // Creates an empty page file so that it exists.
        QFile(page).open(QIODevice::WriteOnly);
        runWithIo(QString("gui.api.shellExec('%1'); gui.api.shellExec('%2');")
                      .arg(page, env->file("home/secret.txt"))
                      .toUtf8());
        // Only the page is opened; the call for the home file records nothing.
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(page)}));
        QCOMPARE(opener.opened.first().toLocalFile(), page);
    }
};

// The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestScriptHost)
#include "tst_scripthost.moc"
