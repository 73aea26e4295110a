#pragma once

#include "document/kqrdocument.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "schemadocumentfixture.h"
#include "script/kqrscriptenv.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A test's own scripts folder (WERKOLOG_SCRIPTS_DIR) and, where wanted, an open document.
struct ScriptTestBase {
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    QString scripts;

    // Once per test program: the process's private temp folder lives below this environment.
    void setUp()
    {
        env = std::make_unique<TestEnv>();
        prompter = std::make_unique<ScriptedPrompter>();
        scripts = env->file("Scripts");
        qputenv("WERKOLOG_SCRIPTS_DIR", QFile::encodeName(scripts));
    }

    // Before each test: an empty scripts folder, no document, no recorded messages.
    void reset()
    {
        doc.reset();
        QDir(scripts).removeRecursively();
        QDir().mkpath(scripts);
        prompter->clear();
    }

    void writeScript(const QString &name, const QByteArray &bytes) const
    {
        QFile f(scripts + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The program's own scripts, as the build puts them beside the program.
    void useShippedScripts() const
    {
        const QDir src(qEnvironmentVariable("WERKOLOG_SOURCE_DIR") + "/src/script/scripts");
        for (const QString &name : src.entryList(QDir::Files))
            QVERIFY(QFile::copy(src.filePath(name), scripts + '/' + name));
    }

    // A document holding one report with every section filled; returns its id.
    int openFullReport()
    {
        static int n = 0;
        const QString path = env->file(QString("doc%1.wl2").arg(++n));
        int id = -1;
        const QStringList project{
            "INSERT INTO meta (key, value) VALUES ('fileversion', '0.3')",
            "INSERT INTO kqr (id, name, logo_align, headline_left, headline_center, headline_right, "
            "footer_left, "
            "footer_center, footer_right, createdate, entrycounter, email_subject, email_body, "
            "display_empty_categories) VALUES (1, 'Wohnhaus Lindenweg', 2, '', '', '', '', '', '', "
            "'2014-05-21T07:30:00', 1, '', '', 0)"};
        const bool built = SchemaDocumentFixture::build(path, project, [&](QSqlDatabase db) {
            ReportFixture f(db);
            id = f.fullReport();
            f.syncIdGenerator();
            return f.ok();
        });
        if (!built)
            return -1;
        doc = std::make_unique<KQRDocument>();
        if (doc->openDocument(path) != 0)
            return -1;
        return id;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const auto &e : prompter->log())
            out << e.text;
        return out;
    }
};
