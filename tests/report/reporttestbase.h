#pragma once

#include "../printing/printfixture.h"
#include "reportfixture.h"
#include "testenv.h"

#include "platform/scriptedprompter.h"
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"

#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// A document with the real schema on the document connection, German locale as the program
// sets it, a scripted prompter and the report rows of each test.
class ReportTestBase : public QObject
{
protected:
    void setUpEnvironment()
    {
        m_env = std::make_unique<TestEnv>();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_prompter = std::make_unique<ScriptedPrompter>();
    }

    // A fresh document without logos; emptyCategories is the project's display setting.
    void newDocument(bool emptyCategories = false)
    {
        PrintFixture::Frame frame;
        frame.logo1 = QImage();
        frame.logo2 = QImage();
        QVERIFY(PrintFixture::open(m_env->file(QStringLiteral("report.wl2")), frame));
        QSqlQuery q(CWkPrintout::database());
        QVERIFY(q.exec(
            QStringLiteral("UPDATE kqr SET display_empty_categories=%1").arg(emptyCategories ? 1 : 0)));
        m_prompter->clear();
        fixture = std::make_unique<ReportFixture>(CWkPrintout::database());
    }

    // Prints the reports to a PDF and returns its path.
    QString printPdf(const QList<int> &ids, const QString &name = QStringLiteral("out.pdf"))
    {
        const QString pdf = m_env->file(name);
        CWkPrintoutReport report(nullptr, ids);
        if (!report.print(CWkPrintout::OutputPdf, pdf, false))
            return QString();
        return pdf;
    }

    static QStringList texts(const CColumn &column)
    {
        QStringList out;
        for (const CCell &cell : column) {
            QStringList parts;
            for (const CText &t : cell)
                parts << t.text;
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    // The critical messages shown so far that name a function.
    int criticalsNaming(const QString &function) const
    {
        int n = 0;
        for (const ScriptedPrompter::Entry &e : m_prompter->log()) {
            if (e.kind == Prompter::Critical && e.text.contains(QStringLiteral("Function name: ") + function))
                ++n;
        }
        return n;
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<ReportFixture> fixture;
};
