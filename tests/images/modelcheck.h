/*
 * Gathers everything QAbstractItemModelTester reports about one model, so a test can fail on it at
 * its end. The constructor clears the shared findings, puts its handler in front of the one
 * already installed and only then attaches the tester. The findings and the saved handler are
 * static, so a second live instance would clear and replace them.
 */
#pragma once

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QtTest>

#include <memory>

// QAbstractItemModelTester on a document model; every finding fails the test in
// VERIFY_MODEL_CHECK().
class ModelCheck
{
public:
    explicit ModelCheck(QAbstractItemModel *model)
    {
        s_findings.clear();
        s_previous = qInstallMessageHandler(&ModelCheck::handler);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck()
    {
        // The tester goes first, while the collecting handler is still installed, so nothing it
        // reports reaches the earlier handler.
        m_tester.reset();
        qInstallMessageHandler(s_previous);
    }
    ModelCheck(const ModelCheck &) = delete;
    ModelCheck &operator=(const ModelCheck &) = delete;

    static QStringList findings() { return s_findings; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only messages of the tester's category are kept, in the order they arrive; any other
        // message goes on to the handler installed before.
        if (context.category && qstrcmp(context.category, "qt.modeltest") == 0) {
            s_findings << text;
            return;
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    std::unique_ptr<QAbstractItemModelTester> m_tester;
    static inline QStringList s_findings;
    static inline QtMessageHandler s_previous = nullptr;
};

// Fails the calling test when the model tester found anything.
#define VERIFY_MODEL_CHECK()                                                                                 \
    QVERIFY2(ModelCheck::findings().isEmpty(), qPrintable(ModelCheck::findings().join('\n')))
