// Linking a deficiency photo to a deficiency in the photo window, from the keyboard and with the
// mouse, as a user does it.
#include "cellsfixture.h"
#include "editor/cells/kqrtexteditcombobox.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"

#include <QAccessible>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace CellsFixture;

class TestPhotoLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooseFromTheList_data();
    void chooseFromTheList();
    void typedOrCancelled_data();
    void typedOrCancelled();
    void linkLeftAsItWasKeepsTheDescription_data();
    void linkLeftAsItWasKeepsTheDescription();

private:
    // The link cell of photo 3 (linked to nothing) in the window's table.
    QModelIndex photoCell(int photo = 3) const;
    // Opens its chooser with F2.
    KQRTextEditComboBox *openChooser();

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Document> doc;
    std::unique_ptr<Host> host;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRImageManagerWidget> window;
    QModelIndex cell;
};

void TestPhotoLink::initTestCase()
{
    env = std::make_unique<TestEnv>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestPhotoLink::init()
{
    doc = std::make_unique<Document>(*env);
    QVERIFY(doc->get());
    host = std::make_unique<Host>();
    prompter = std::make_unique<ScriptedPrompter>();
    // Links are set on a draft: a finished report keeps its photos as they are.
    QVERIFY(QSqlQuery(KQRDocument::db).exec(QStringLiteral("UPDATE entry SET locked = 0 WHERE id = 1")));
    QVERIFY((*doc)->modelEntryAll()->select());
    window = std::make_unique<KQRImageManagerWidget>(2);
    window->slotDocumentOpened(doc->get());
    window->setModel(2, 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestPhotoLink::cleanup()
{
    window.reset();
    prompter.reset();
    host.reset();
    doc.reset();
}

QModelIndex TestPhotoLink::photoCell(int photo) const
{
    const QAbstractItemModel *model = window->table()->model();
    const int id = window->photoModel()->fieldIndex("id");
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, id).data().toInt() == photo)
            return model->index(row, window->photoModel()->fieldIndex("relation_id"));
    return QModelIndex();
}

KQRTextEditComboBox *TestPhotoLink::openChooser()
{
    KQRTableView *view = window->table();
    cell = photoCell();
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    return qobject_cast<KQRTextEditComboBox *>(view->indexWidget(cell));
}

void TestPhotoLink::chooseFromTheList_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F2, Down, Return, Tab") << "keys";
    QTest::newRow("F2, click on the entry, Tab") << "click";
    QTest::newRow("Escape from the list, Alt+Down, Return, Tab") << "altdown";
}

void TestPhotoLink::chooseFromTheList()
{
    QFETCH(QString, how);
    KQRTextEditComboBox *chooser = openChooser();
    QVERIFY(chooser);
    // The list of the report's deficiencies is open at once.
    QListView *list = chooser->listView();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(chooser->getLvModelStringList(), (QStringList{"Riss", "Fleck"}));
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // A screen reader names the list, the text field and its arrow button.
    for (QWidget *part : {static_cast<QWidget *>(list), static_cast<QWidget *>(chooser->textEdit()),
                          static_cast<QWidget *>(chooser->textEdit()->openButton())})
        QVERIFY2(!QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name).isEmpty(),
                 part->metaObject()->className());

    if (how == "altdown") {
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(QApplication::focusWidget(), chooser->textEdit());
        QTest::keyClick(chooser->textEdit(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(list->isVisible());
    }
    if (how == "click") {
        const QRect entry = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
    } else {
        // "Riss" first, "Fleck" below it.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(chooser->currentText(), QString("Fleck"));
    QCOMPARE(QApplication::focusWidget(), chooser->textEdit());

    // Tab ends the edit and writes the link.
    QPointer<KQRTextEditComboBox> closing(chooser);
    QTest::keyClick(chooser->textEdit(), Qt::Key_Tab);
    QTRY_VERIFY(!closing);
    KQRSqlTableModel *photos = window->photoModel();
    QCOMPARE(photos->dataById(3, "relation_id", Qt::EditRole).toInt(), 5);
    QCOMPARE((*doc)->modelEntryDfcy(1)->dataById(5, "image_cnt", Qt::EditRole).toInt(), 3);
    QCOMPARE((*doc)->modelEntryDfcy(1)->dataById(5, "description", Qt::EditRole).toString(),
             QString("Fleck"));
    QVERIFY(prompter->log().isEmpty());
}

void TestPhotoLink::typedOrCancelled_data()
{
    QTest::addColumn<QString>("keys");    // typed on the cell, the first one starts the edit
    QTest::addColumn<bool>("escape");     // ended with Escape instead of Tab
    QTest::addColumn<QString>("created"); // the deficiency made for the photo; empty: none
    QTest::newRow("typed description") << "Neuer Riss" << false << "Neuer Riss";
    QTest::newRow("typed, then Escape") << "Neuer Riss" << true << "";
}

void TestPhotoLink::typedOrCancelled()
{
    QFETCH(QString, keys);
    QFETCH(bool, escape);
    QFETCH(QString, created);
    KQRTableView *view = window->table();
    cell = photoCell();
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    const int before = dfcy->rowCount();

    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClicks(view, keys.left(1));
    auto *chooser = qobject_cast<KQRTextEditComboBox *>(view->indexWidget(cell));
    QVERIFY(chooser);
    QTest::keyClicks(chooser->textEdit(), keys.mid(1));
    // The list would open on the next turn of the event loop.
    QCoreApplication::processEvents();
    QVERIFY(!chooser->listView()->isVisible());
    QCOMPARE(chooser->currentText(), keys);

    QPointer<KQRTextEditComboBox> closing(chooser);
    QTest::keyClick(chooser->textEdit(), escape ? Qt::Key_Escape : Qt::Key_Tab);
    QTRY_VERIFY(!closing);
    const int relation = window->photoModel()->dataById(3, "relation_id", Qt::EditRole).toInt();
    if (created.isEmpty()) {
        QCOMPARE(relation, -1);
        QCOMPARE(dfcy->rowCount(), before);
    } else {
        QCOMPARE(dfcy->rowCount(), before + 1);
        QCOMPARE(dfcy->dataById(relation, "description", Qt::EditRole).toString(), created);
        QCOMPARE(dfcy->dataById(relation, "image_cnt", Qt::EditRole).toInt(), 1);
    }
}

void TestPhotoLink::linkLeftAsItWasKeepsTheDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("Windows line ends") << "Fleck\r\nam Sockel";
    QTest::newRow("no-break space") << QString::fromUtf8("Fleck 2\u00A0m² groß");
}

// A linked photo's cell opened and left without a change: the deficiency's description, which
// the text field cannot show exactly as stored, is not rewritten in the field's form.
void TestPhotoLink::linkLeftAsItWasKeepsTheDescription()
{
    QFETCH(QString, description);
    QSqlQuery update(KQRDocument::db);
    update.prepare(QStringLiteral("UPDATE entry_progress SET description = ? WHERE id = 5"));
    update.addBindValue(description);
    QVERIFY(update.exec());
    KQRSqlTableModel *dfcy = (*doc)->modelEntryDfcy(1);
    QVERIFY(dfcy->select());
    window->setModel(2, 1);
    KQRTableView *view = window->table();
    cell = photoCell(1);
    QVERIFY(cell.isValid());
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    auto *chooser = qobject_cast<KQRTextEditComboBox *>(view->indexWidget(cell));
    QVERIFY(chooser);
    QTRY_VERIFY(chooser->listView()->isVisible());
    QTest::keyClick(chooser->listView(), Qt::Key_Escape);
    QTRY_VERIFY(!chooser->listView()->isVisible());
    QPointer<KQRTextEditComboBox> closing(chooser);
    QTest::keyClick(chooser->textEdit(), Qt::Key_Tab);
    QTRY_VERIFY(!closing);
    QCOMPARE(window->photoModel()->dataById(1, "relation_id", Qt::EditRole).toInt(), 5);
    QCOMPARE(dfcy->dataById(5, "description", Qt::EditRole).toString(), description);
    QVERIFY(!dfcy->isDirty());
}

QTEST_MAIN(TestPhotoLink)
#include "tst_photolink.moc"
