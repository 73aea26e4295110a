#include "../app/modaldriver.h"
#include "../projectdata/projectdatafixture.h"
#include "app/kqrapplication.h"
#include "projectdata/kqrprojectdatawidget.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

// What a screen reader on Linux hears of a drop-down: read over the accessibility bus by a
// separate process, as Orca reads it, not through Qt's interfaces in this process. Runs in its
// own X server and session bus (see CMakeLists.txt).
class TestAtspiDropDowns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownEntryBeforeAndAfterAChoice_data();
    void shownEntryBeforeAndAfterAChoice();

private:
    // Starts the bus reader script with the arguments and this process's id.
    static void startReader(QProcess &reader, const QStringList &arguments);
    // Waits for the reader to end, the event loop running, since the bus asks this process for
    // every answer; its output, or a failed test when it failed or took too long.
    static QByteArray finish(QProcess &reader);
    // The drop-downs of the shown windows as the bus has them.
    QJsonArray readBus();
    // The one drop-down whose name or labels read the label.
    static QJsonObject labelled(const QJsonArray &dropDowns, const QString &label);
    // Bus data for a failure's message.
    static QByteArray shown(const QJsonObject &read)
    {
        return QJsonDocument(read).toJson(QJsonDocument::Compact);
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRProjectDataWidget> widget;
    std::unique_ptr<KQRDocument> doc;
};

void TestAtspiDropDowns::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QFileInfo::exists(QString::fromLocal8Bit(qgetenv("WERKOLOG_ATSPI_READER"))),
             "WERKOLOG_ATSPI_READER names no reader script");
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    doc = ProjectDataFixture::create();
    QVERIFY(doc);
    // Bauherr is the stored first address; its picker prints with the sheet.
    QVERIFY(DocFixture::exec(QStringLiteral("UPDATE kqr SET address1 = 1, show_address1 = 1 WHERE id = 1")));
    doc->modelKqr()->select();
    widget = std::make_unique<KQRProjectDataWidget>();
    widget->slotDocumentOpened(doc.get());
    // The bridge turns accessibility on once it has found the bus, as under a screen reader.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);
}

void TestAtspiDropDowns::cleanupTestCase()
{
    widget.reset();
    if (doc)
        DocFixture::discard(*doc);
    doc.reset();
}

void TestAtspiDropDowns::startReader(QProcess &reader, const QStringList &arguments)
{
    reader.setProgram(QString::fromLocal8Bit(qgetenv("WERKOLOG_ATSPI_PYTHON")));
    reader.setArguments(QStringList{QString::fromLocal8Bit(qgetenv("WERKOLOG_ATSPI_READER")),
                                    arguments.first(), QString::number(QCoreApplication::applicationPid())} +
                        arguments.mid(1));
    reader.start();
}

QByteArray TestAtspiDropDowns::finish(QProcess &reader)
{
    QDeadlineTimer deadline(90000);
    while (reader.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(5000);
        QTest::qFail("the bus reader did not end within 90 s", __FILE__, __LINE__);
        return {};
    }
    const QByteArray output = reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("the bus reader failed: ") +
                                QString::fromLocal8Bit(reader.readAllStandardError() + output)),
                     __FILE__, __LINE__);
        return {};
    }
    return output;
}

QJsonArray TestAtspiDropDowns::readBus()
{
    QProcess reader;
    startReader(reader, {QStringLiteral("read")});
    const QJsonDocument read = QJsonDocument::fromJson(finish(reader));
    if (!QTest::currentTestFailed() && (!read.isArray() || read.array().isEmpty()))
        QTest::qFail("the bus shows no drop-down", __FILE__, __LINE__);
    return read.array();
}

QJsonObject TestAtspiDropDowns::labelled(const QJsonArray &dropDowns, const QString &label)
{
    QList<QJsonObject> found;
    for (const QJsonValue &d : dropDowns) {
        const QJsonObject o = d.toObject();
        if (o.value(QStringLiteral("name")).toString() == label ||
            o.value(QStringLiteral("labelledBy")).toArray().contains(label))
            found << o;
    }
    if (found.size() != 1) {
        qWarning().noquote() << "drop-downs labelled" << label << ":" << found.size() << "of"
                             << QJsonDocument(dropDowns).toJson(QJsonDocument::Compact);
        return {};
    }
    return found.first();
}

void TestAtspiDropDowns::shownEntryBeforeAndAfterAChoice_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("chosen");
    // Named for its check box; an entry is the composed name of a person.
    QTest::newRow("picker beside Adresse 1") << int(KQRProjectDataWidget::PROJECTDATA) << "combo_address1"
                                             << "Adresse 1"
                                             << " (Bauherr)"
                                             << " (Bauleitung)";
    // Labelled by a label whose buddy it is.
    QTest::newRow("format field labelled Text 4")
        << int(KQRProjectDataWidget::COMPANYFORMAT) << "cbxFormat2Field4"
        << "Text 4:"
        << "Typ/Gewerk"
        << "Telefon";
}

void TestAtspiDropDowns::shownEntryBeforeAndAfterAChoice()
{
    QFETCH(int, tab);
    QFETCH(QString, object);
    QFETCH(QString, label);
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    widget->activateTab(KQRProjectDataWidget::SettingsType(tab));
    bool checked = false;
    onModalDialog<KQRProjectDataWidget>(this, [&](KQRProjectDataWidget *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(object);
        QVERIFY(combo && combo->isVisible() && combo->isEnabled());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(combo->currentText(), before);

        // A screen reader listens from before the choice on.
        QProcess listener;
        startReader(listener, {QStringLiteral("watch"), chosen});
        QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine() || listener.state() == QProcess::NotRunning, 60000);
        QVERIFY2(listener.readLine().trimmed() == "ready", listener.readAllStandardError().constData());

        QJsonObject read = labelled(readBus(), label);
        QVERIFY2(!read.isEmpty(), qPrintable(label));
        QVERIFY2(read.value(QStringLiteral("text")).toString() == before, shown(read).constData());
        QVERIFY2(!read.value(QStringLiteral("editable")).toBool(), shown(read).constData());

        // Chosen with the mouse: the list opens on a click, the entry is clicked in it.
        const int row = combo->findText(chosen);
        QVERIFY(row >= 0);
        QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
        QTRY_VERIFY(combo->view()->isVisible());
        // A release this soon after the opening click is taken as the opening click's.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex entry = combo->model()->index(row, combo->modelColumn());
        combo->view()->scrollTo(entry);
        const QRect item = combo->view()->visualRect(entry);
        QTest::mouseMove(combo->view()->viewport(), item.center());
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentText(), chosen);

        // The listener hears the drop-down tell of its new entry, and a reading finds it.
        const QJsonArray heard = QJsonDocument::fromJson(finish(listener)).array();
        if (QTest::currentTestFailed())
            return;
        const QString name = read.value(QStringLiteral("name")).toString();
        QVERIFY2(heard.contains(
                     QJsonObject{{"type", "object:text-changed:insert"}, {"name", name}, {"text", chosen}}),
                 QJsonDocument(heard).toJson(QJsonDocument::Compact).constData());
        read = labelled(readBus(), label);
        QVERIFY2(!read.isEmpty(), qPrintable(label));
        QVERIFY2(read.value(QStringLiteral("name")).toString() == name, shown(read).constData());
        QVERIFY2(read.value(QStringLiteral("text")).toString() == chosen, shown(read).constData());
        checked = true;
        dialog->reject();
    });
    widget->exec();
    QVERIFY(checked);
}

int main(int argc, char **argv)
{
    // The program's own application, with its own accessibility for drop-downs.
    KQRApplication app(argc, argv);
    TestAtspiDropDowns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "atspidropdowns.moc"
