#include "../images/reportfixture.h"
#include "app/kqrmainwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/list/kqrentrylistwidget.h"
#include "editor/tableview/kqrtableview.h"
#include "modaldriver.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"
#include "testenv.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QToolButton>
#include <QSqlQuery>
#include <QtTest>

// The main window's photo windows on a saved document opened again.
class TestPhotoWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { env.reset(new TestEnv); }
    void init()
    {
        QSettings().clear();
        doc_modified = false;
    }
    void cleanup() { doc_modified = false; }

    void photoButtonsShowTheCurrentReportsPhotos();
    void openedWithoutRowSelectsNoPhoto();
    void quickMovesNeverPullTheEditorBack();
    void openWindowFollowingToAFinishedReportChangesNothing();

private:
    void openPhotoDocument(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &name);
    QScopedPointer<TestEnv> env;
};

namespace
{
int currentReportId(KQRMainWindow &w)
{
    return w.getDocument()
        ->modelEntryAll()
        ->data(w.getCurrentWidgetEntryRow(), QStringLiteral("id"), Qt::EditRole)
        .toInt();
}

// What the photo window of the kind shows when its button is pressed, resized before it closes.
struct Shown {
    QString title;
    int reportId = 0;
    QStringList captions;
    int editorReportId = 0; // the report the editor showed meanwhile
};
Shown pressPhotoButton(KQRMainWindow &w, int kind, const QSize &resizeTo)
{
    Shown shown;
    onModalDialog<KQRImageManagerWidget>(&w, [&shown, &w, resizeTo](KQRImageManagerWidget *window) {
        shown.title = window->windowTitle();
        shown.reportId = window->reportId();
        shown.editorReportId = currentReportId(w);
        for (int row = 0; row < window->photoModel()->rowCount(); ++row)
            shown.captions
                << window->photoModel()->data(row, QStringLiteral("caption"), Qt::EditRole).toString();
        window->resize(resizeTo);
        window->reject();
    });
    auto *button = w.ui.widgetEntry->findChild<QPushButton *>(QStringLiteral("pushButtonPhotos%1").arg(kind));
    if (button && button->isEnabled())
        button->click();
    return shown;
}
} // namespace

// Two reports with photos, saved, then opened as a user opens a file.
void TestPhotoWindows::openPhotoDocument(KQRMainWindow &w, ScriptedPrompter &prompter, const QString &name)
{
    const QString path = env->file(name);
    QImage gray(40, 30, QImage::Format_RGB32);
    gray.fill(Qt::gray);
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(w.getDocument()->createImage(QPixmap::fromImage(gray)), id);
    // Unlocked: a locked report's photo buttons are disabled.
    QVERIFY(ReportFixture::build(*w.getDocument(), {QStringLiteral("UPDATE entry SET locked = 0")}));
    prompter.answerText(path);
    QCOMPARE(w.saveDocument(true, true), 0);
    doc_modified = false;
    w.ui.actionFileNew->trigger();
    prompter.clear();
    QCOMPARE(w.openDocument(path, false, false), 0);
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    QVERIFY(!doc_modified);
}

void TestPhotoWindows::photoButtonsShowTheCurrentReportsPhotos()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    openPhotoDocument(w, prompter, QStringLiteral("Fotos.wl2"));
    if (QTest::currentTestFailed())
        return;

    // Moving between the reports: the photo windows follow the current report.
    w.ui.actionEntryGotoFirst->trigger();
    const int first = currentReportId(w);
    QCOMPARE(w.photoWindowEntryId(2), first);
    w.ui.actionEntryGotoNext->trigger();
    QCOMPARE(w.photoWindowEntryId(2), currentReportId(w));
    QCOMPARE(QSet<int>({first, currentReportId(w)}), QSet<int>({1, 2}));
    const auto gotoReport = [&w, first](int id) {
        (id == first ? w.ui.actionEntryGotoFirst : w.ui.actionEntryGotoLast)->trigger();
    };

    gotoReport(1);
    const Shown deficiencies = pressPhotoButton(w, 2, QSize(1000, 560));
    QCOMPARE(deficiencies.title, QStringLiteral("Bilder Mängel"));
    QCOMPARE(deficiencies.reportId, 1);
    QCOMPARE(deficiencies.captions, QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

    gotoReport(2);
    QCOMPARE(w.photoWindowEntryId(2), 2);
    const Shown progress = pressPhotoButton(w, 1, QSize(950, 580));
    QCOMPARE(progress.title, QStringLiteral("Bilder Leistungsstand"));
    QCOMPARE(progress.reportId, 2);
    QCOMPARE(progress.captions, QStringList({QStringLiteral("c.jpg")}));
    gotoReport(1);
    QCOMPARE(w.photoWindowEntryId(1), 1);

    // Looking without changing leaves nothing to save: a new document asks no question.
    QVERIFY(!doc_modified);
    prompter.clear();
    w.ui.actionFileNew->trigger();
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));

    // Each kind's window size is kept under its own key and given to the next window.
    QVERIFY(QSettings().contains(KQRImageManagerWidget::GeometryKey + QStringLiteral("2")));
    QCOMPARE(KQRImageManagerWidget(2).size(), QSize(1000, 560));
    QCOMPARE(KQRImageManagerWidget(1).size(), QSize(950, 580));
}

void TestPhotoWindows::openedWithoutRowSelectsNoPhoto()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.show();
    openPhotoDocument(w, prompter, QStringLiteral("Auswahl.wl2"));
    if (QTest::currentTestFailed())
        return;
    // The report list moves to report 1, as a user's click does; its row change reaches every
    // table, the hidden photo windows' too.
    w.ui.actionEntryGotoFirst->trigger();
    if (currentReportId(w) != 1)
        w.ui.actionEntryGotoLast->trigger();
    QCOMPARE(currentReportId(w), 1);
    // The user's next click comes after the row change has gone round.
    QCoreApplication::sendPostedEvents();

    bool handled = false;
    onModalDialog<KQRImageManagerWidget>(&w, [&](KQRImageManagerWidget *window) {
        handled = true;
        const auto close = qScopeGuard([window] { window->reject(); });
        QVERIFY(QTest::qWaitForWindowActive(window));
        KQRTableView *table = window->table();
        QTRY_VERIFY(table->hasFocus());
        QCOMPARE(window->photoModel()->rowCount(), 2);
        // The hint shows and no photo is selected or current.
        QVERIFY(window->hint()->isVisible());
        QVERIFY(!table->currentIndex().isValid());
        QCOMPARE(window->selectedRows(), QList<int>());
        QCOMPARE(window->previewImage(), -1);
        prompter.clear();
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("toolButtonExportImages")),
                          Qt::LeftButton);
        QCOMPARE(prompter.log().size(), 1);
        QCOMPARE(prompter.log().first().kind, Prompter::Warning);
        QCOMPARE(prompter.log().first().title, QStringLiteral("Bilder Export"));
        QCOMPARE(prompter.log().first().text, QStringLiteral("Sie haben kein Bild ausgewählt!"));

        // A click on a photo selects it and shows its picture.
        const int caption = window->photoModel()->fieldIndex(QStringLiteral("caption"));
        const QRect cell = table->visualRect(table->model()->index(1, caption));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(window->selectedRows(), QList<int>({1}));
        QVERIFY(!window->hint()->isVisible());
        QVERIFY(window->previewImage() > 0);
    });
    auto *button = w.ui.widgetEntry->findChild<QPushButton *>(QStringLiteral("pushButtonPhotos2"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(handled);
}

void TestPhotoWindows::quickMovesNeverPullTheEditorBack()
{
    // A user who moves on quickly while the window is still catching up: the list follows the
    // editor later, in posted events, and must never send the editor back to a report it has
    // left, nor may the photo windows show one.
    ScriptedPrompter prompter;
    const QString path = env->file(QStringLiteral("Schnell.wl2"));
    RealisticDiary::Shape shape;
    shape.reports = 12;
    shape.reportsPerPhoto = 1;
    QString error;
    QVERIFY2(RealisticDiary::copy(shape, path, &error), qPrintable(error));
    {
        // Drafts only: a finished report's photo buttons are disabled.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drafts"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("UPDATE entry SET locked = 0, number = number || ' (Entwurf)' WHERE locked = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drafts"));
    KQRMainWindow w;
    QCOMPARE(w.openDocument(path, true, false), 0);
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
    QCoreApplication::processEvents();
    KQREntryWidget *editor = w.ui.widgetEntry;
    KQRTableView *list = w.entryListWidget->tableView();
    QSignalSpy moves(editor, &KQREntryWidget::currentRowChanged);

    const struct {
        const char *keys; // n next, p previous, f first, l last
        int kind;
    } steps[] = {{"nnn", 1}, {"pp", 2}, {"nnnnn", 3}, {"l", 4}, {"ppp", 5}, {"f", 1}, {"npnnnn", 2}};
    for (const auto &step : steps) {
        for (const char *key = step.keys; *key; ++key) {
            QAction *action = *key == 'n'   ? w.ui.actionEntryGotoNext
                              : *key == 'p' ? w.ui.actionEntryGotoPrevious
                              : *key == 'f' ? w.ui.actionEntryGotoFirst
                                            : w.ui.actionEntryGotoLast;
            action->trigger();
        }
        const int row = editor->currentRow();
        const int target = currentReportId(w);
        moves.clear();

        // The dialog's own event loop delivers what the moves posted.
        const Shown shown = pressPhotoButton(w, step.kind, QSize(600, 500));
        QVERIFY2(shown.reportId == target, qPrintable(QString::fromLatin1(step.keys)));
        QCOMPARE(shown.editorReportId, target);
        QCOMPARE(shown.captions.size(), step.kind == 1 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(currentReportId(w), target);
        QCOMPARE(list->currentIndex().row(), row);
        QCOMPARE(w.photoWindowEntryId(step.kind), target);
        for (const QList<QVariant> &move : qAsConst(moves))
            QVERIFY2(move.value(0).toInt() == row,
                     qPrintable(QStringLiteral("%1: the editor went back to row %2 after row %3")
                                    .arg(QString::fromLatin1(step.keys))
                                    .arg(move.value(0).toInt())
                                    .arg(row)));
    }
    QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
}

void TestPhotoWindows::openWindowFollowingToAFinishedReportChangesNothing()
{
    ScriptedPrompter prompter;
    KQRMainWindow w;
    w.show();
    openPhotoDocument(w, prompter, QStringLiteral("Abgeschlossen.wl2"));
    if (QTest::currentTestFailed())
        return;
    KQRDocument *doc = w.getDocument();
    QVERIFY(doc->lockEntry(doc->modelEntryAll()->rowById(1), true));
    w.ui.actionEntryGotoFirst->trigger();
    if (currentReportId(w) != 2)
        w.ui.actionEntryGotoLast->trigger();
    QCOMPARE(currentReportId(w), 2);
    const auto photosOf1 = [] {
        QStringList out;
        QSqlQuery query(KQRDocument::db);
        query.exec(QStringLiteral("SELECT id, pos, caption, photo_image_id FROM entry_photo WHERE entry_id = 1 "
                                  "ORDER BY id"));
        while (query.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                            query.value(3).toString());
        return out;
    };
    const QStringList before = photosOf1();
    QCOMPARE(before.size(), 4);

    // The window opens on the draft; while it is open the editor moves to the finished report.
    bool handled = false;
    onModalDialog<KQRImageManagerWidget>(&w, [&](KQRImageManagerWidget *window) {
        handled = true;
        const auto close = qScopeGuard([window] { window->reject(); });
        QVERIFY(window->findChild<QToolButton *>(QStringLiteral("toolButtonRemoveImages"))->isEnabled());
        w.ui.actionEntryGotoPrevious->trigger();
        if (currentReportId(w) != 1)
            w.ui.actionEntryGotoNext->trigger();
        QCOMPARE(currentReportId(w), 1);
        QCOMPARE(window->reportId(), 1);
        QCOMPARE(window->photoModel()->rowCount(), 2);
        KQRTableView *table = window->table();
        QVERIFY(!table->dragEnabled());
        QVERIFY(!window->findChild<QToolButton *>(QStringLiteral("toolButtonRemoveImages"))->isEnabled());
        QVERIFY(!window->findChild<QToolButton *>(QStringLiteral("toolButtonAddImages"))->isEnabled());
        // Delete on a selected photo asks nothing and removes nothing.
        prompter.clear();
        table->setFocus();
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_Delete);
        QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.dump()));
        QCOMPARE(window->photoModel()->rowCount(), 2);
    });
    // Kind 2: report 1's two deficiency photos.
    auto *button = w.ui.widgetEntry->findChild<QPushButton *>(QStringLiteral("pushButtonPhotos2"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(handled);
    QCOMPARE(photosOf1(), before);
}

QTEST_MAIN(TestPhotoWindows)
#include "tst_photowindows.moc"
