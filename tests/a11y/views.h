/*
 * Lists the dialogs a user reaches from the main window, each with how to open it and the steps to
 * reach dialogs opened from other dialogs. The same list backs both the data rows and the check,
 * so a row number picks the same entry in both. checkModal opens a dialog, runs the given check on
 * each enabled tab page, and rejects the dialog so the blocking call that opened it can return.
 * auditTab and auditDialog collect the fault lines from an Audit, and noFaults logs them and
 * decides pass or fail.
 */
#pragma once

#include "../app/modaldriver.h"
#include "app/kqrmainwindow.h"
#include "document/dialogs/kqrfilesizedialog.h"
#include "editor/tableview/kqrtableview.h"
#include "mail/kqrphotoalbumuploadsuccessdialog.h"
#include "photos/editor/kqrtexteditor.h"
#include "photos/export/kqrfileexistsdialog.h"
#include "photos/export/kqrimagefileformatdialog.h"
#include "printing/cwkprintpreview.h"
#include "projectdata/kqrcompanydialog.h"
#include "sync/kqrsynclistdialog.h"
#include "sync/update/kqrupdatedialog.h"
#include "text/kqrspellcheckerdialog.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

// The windows a user reaches from the main window, each opened the way the program opens it.
namespace Views
{
using Check = std::function<void(QWidget *window, const QString &name)>;

using Step = std::function<void(QDialog *opened)>;

// Runs the trigger; the first modal dialog it brings up is checked, page by page where it has
// tabs, and closed. With steps, each step opens the next dialog from the one before, and the
// last is checked. False when a dialog did not come up.
inline bool checkModal(const std::function<void()> &trigger, const QString &name, const Check &check,
                       const QList<Step> &steps = {})
{
    // Passed to onModalDialog as the owner of the handler; it is destroyed when this call returns.
    QObject owner;
    bool seen = false;
    if (!steps.isEmpty()) {
        // The outer dialog is not checked. Inside its handler this function runs again with the
        // first step as the trigger and the other steps, so each level opens the next dialog.
        // Example: for "Fotos 1/Bildgröße Fotos" the trigger clicks pushButtonPhotos1, then the
        // inner call clicks pushButtonEinstellungen in that dialog and checks what it opens.
        onModalDialog<QDialog>(&owner, [&](QDialog *outer) {
            seen = checkModal([&] { steps.first()(outer); }, name, check, steps.mid(1));
            // Closing the outer dialog only after the inner call lets its exec return to the
            // trigger.
            outer->reject();
        });
        trigger();
        // No wait on this path; seen comes only from the inner call, which already waited for the
        // last dialog.
        return seen;
    }
    onModalDialog<QDialog>(&owner, [&](QDialog *dialog) {
        seen = true;
        // Lets the new dialog lay out before it is measured.
        QCoreApplication::processEvents();
        auto *tabs = dialog->findChild<QTabWidget *>();
        // Only a tab widget that is shown counts; otherwise the whole dialog is checked once under
        // its own name.
        if (!tabs || !tabs->isVisible()) {
            check(dialog, name);
        } else {
            for (int i = 0; i < tabs->count(); ++i) {
                // Disabled pages are skipped, because the user cannot open them.
                if (!tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                // Each page gets its own name, for example "Sprache/Allgemein" when a tab reads
                // "Allgemein".
                check(dialog, name + QLatin1Char('/') + tabs->tabText(i));
            }
        }
        // Rejecting closes the dialog, so the exec inside the trigger returns and the next dialog
        // can be tried.
        dialog->reject();
    });
    trigger();
    // Allows up to 500 ms for a dialog that is opened later from the event loop. The result of the
    // wait is ignored because seen is returned anyway.
    if (!seen)
        (void)QTest::qWaitFor([&] { return seen; }, 500);
    return seen;
}

// One dialog entry: the row name, a function that opens it from the main window, and the steps
// from that dialog to the one that is checked.
struct View {
    QString name;
    std::function<void(KQRMainWindow &)> open;
    QList<Step> steps = {};
};

// A step that clicks the named button of the dialog before.
inline Step click(const char *name)
{
    return [name](QDialog *opened) {
        // If the button is missing nothing is clicked, so no dialog appears and the row reports
        // that none came up.
        if (auto *b = opened->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            b->click();
    };
}

// Makes an opener that triggers the main window's action of that name, and does nothing if the
// action is not found.
inline std::function<void(KQRMainWindow &)> action(const char *name)
{
    return [name](KQRMainWindow &w) {
        if (auto *a = w.findChild<QAction *>(QString::fromLatin1(name)))
            a->trigger();
    };
}

// Makes an opener that clicks a button of the report editor. Only widgetEntry is searched, not the
// whole window.
inline std::function<void(KQRMainWindow &)> button(const QString &name)
{
    return [name](KQRMainWindow &w) {
        if (auto *b = w.ui.widgetEntry->findChild<QAbstractButton *>(name))
            b->click();
    };
}

// The dialogs of the main window's menus and of the report editor's buttons.
inline QList<View> dialogs()
{
    // A new list is built on each call, and dialogRows and auditDialog both rely on it having the
    // same order each time.
    QList<View> out{
        {"Starthilfe", action("actionShowWelcomePage")},
        {"Tipps", action("actionHelpHints")},
        {"Sprache", action("actionSettingsLanguage")},
        {"Projektdaten", action("actionSettingsProjectData")},
        {"Firmenliste exportieren", action("actionEntryExportTextCompany")},
        {"Firmenliste importieren", action("actionEntryImportTextCompany")},
        {"Druckeinstellungen", action("actionPrintoutSettings")},
        {"Schriftarten", action("actionSchriftarten")},
        {"Projektlogo", action("actionSettingsProjectLogo")},
        {"Drucktexte", action("actionDrucktexte")},
        {"Vorschlagtexte", action("actionVorschlagtexte")},
        {"Skizzengröße", action("actionSettingsSketchSize")},
        {"Fotos verkleinern", action("actionFotos_verkleinern")},
        {"Sicherungskopien", action("actionNumberOfBackups")},
        {"Dateigröße", action("actionFileSizeWarning")},
        {"Einstellungen austauschen", action("actionExportImportSettings")},
        {"Bericht einfügen", action("actionEntryInsert")},
        {"Berichte auswählen", action("actionFilePrintEntries")},
        {"Berichtsnummer", action("actionEntryAlterNumber")},
        {"E-Mail", action("actionEntrySendAsEmail")},
        {"Fotoalbum", action("actionViewPhotoAlbum")},
        {"Fotoalbum hochladen", action("actionUploadPhotoAlbum")},
        {"Bilder exportieren", action("actionImagesExport")},
        {"Synchronisierte Dateien",
         [](KQRMainWindow &w) {
             // The dialog lives on the stack. exec blocks until the modal handler rejects it.
             KQRSyncListDialog dialog(&w);
             dialog.exec();
         }},
        {"Kurzhilfe Synchronisation", action("actionDropboxSyncShortHelpMobile")},
        // As a check run shows it for an unknown word (the test machine may have no dictionary).
        {"Rechtschreibprüfung",
         [](KQRMainWindow &w) {
             // The first argument is null, and checkWord brings up the dialog itself without exec.
             KQRSpellCheckerDialog dialog(nullptr, &w);
             dialog.checkWord(QStringLiteral("Baustelel"));
         }},
    };
    // Each list dialog opens from the action of the same name.
    const char *const lists[] = {"actionMangelListe",   "actionObstructionList",      "actionDelayList",
                                 "actionDirectiveList", "actionAuxiliaryServiceList", "actionMaterialList",
                                 "actionMeasureList",   "actionDeliveryList",         "actionTimeRecording",
                                 "actionEquipment"};
    // mid(6) removes the "action" prefix, so "actionDelayList" becomes the row "Liste DelayList".
    for (const char *list : lists)
        out << View{QStringLiteral("Liste ") + QString::fromLatin1(list).mid(6), action(list)};
    // Adds rows "Fotos 1" to "Fotos 5", which click pushButtonPhotos1 to pushButtonPhotos5.
    for (int kind = 1; kind <= 5; ++kind)
        out << View{QStringLiteral("Fotos %1").arg(kind),
                    button(QStringLiteral("pushButtonPhotos%1").arg(kind))};
    out << View{
        "Zeiterfassung", [](KQRMainWindow &w) {
            auto *view = w.ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataWorkforce"));
            // The table is on tab 1. After switching, events are processed so the table is laid
            // out before its cell rectangle is read.
            w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
            QCoreApplication::processEvents();
            const int column = view->getColumnIndex("man_hours");
            // Uses the first row, so the sample report must have at least one row in this table.
            const QRect cell = view->visualRect(view->model()->index(0, column));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        }};
    out << View{"Fotos 1/Bildgröße Fotos",
                button(QStringLiteral("pushButtonPhotos1")),
                {click("pushButtonEinstellungen")}};
    out << View{"Fotos 1/Bildgröße Skizzen",
                button(QStringLiteral("pushButtonPhotos1")),
                {click("pushButtonSketchSize")}};
    out << View{"Fotos 1/Zeichnen", button(QStringLiteral("pushButtonPhotos1")), {[](QDialog *photos) {
                    // Selects the image in row 0, column 1 of the photo table before the editor
                    // button is clicked.
                    auto *view = photos->findChild<QAbstractItemView *>(QStringLiteral("tableViewImages"));
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      view->visualRect(view->model()->index(0, 1)).center());
                    click("pushButtonStartPhotoEditor")(photos);
                }}};
    out << View{
        "Skizze", [](KQRMainWindow &w) {
            // Tab 0 is shown first so the sketch button can receive the click.
            w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
            button(QStringLiteral("pushButtonSketch1"))(w);
        }};
    out << View{
        "Uhrzeit wählen", [](KQRMainWindow &w) {
            w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
            auto *edit =
                w.ui.widgetEntry->findChild<QWidget *>(QStringLiteral("entrydataInspectionTimeFrom"));
            // The key goes to the focused time field. Alt+Down is the key that opens the picker.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        }};
    out << View{"Firma anlegen", [](KQRMainWindow &w) {
                    KQRCompanyDialog dialog(0, &w);
                    dialog.exec();
                }};
    out << View{"Datei vorhanden", [](KQRMainWindow &w) {
                    KQRFileExistsDialog dialog(&w, QStringLiteral("Bilder exportieren"),
                                               QStringLiteral("Die Datei Baufortschritt.png gibt es schon."));
                    dialog.exec();
                }};
    out << View{"Dateiformat", [](KQRMainWindow &w) {
                    KQRImageFileFormatDialog dialog(&w);
                    dialog.exec();
                }};
    out << View{"Text im Bild", [](KQRMainWindow &w) {
                    KQRTextEditor dialog(Qt::red, 0, &w);
                    dialog.exec();
                }};
    out << View{"Fotoalbum hochgeladen", [](KQRMainWindow &w) {
                    KQRPhotoAlbumUploadSuccessDialog dialog(&w, QStringLiteral("https://example.org/album/"),
                                                            true);
                    dialog.exec();
                }};
    out << View{"Druck-Ansicht", [](KQRMainWindow &w) {
                    // Two page pictures, which the preview deletes when it closes.
                    QStringList pages;
                    for (int page = 1; page <= 2; ++page) {
                        // Blank white sheets saved to the temporary folder as a11y-page-1.png and
                        // a11y-page-2.png.
                        QImage sheet(595, 842, QImage::Format_RGB32);
                        sheet.fill(Qt::white);
                        pages << QDir::temp().filePath(QStringLiteral("a11y-page-%1.png").arg(page));
                        sheet.save(pages.last());
                    }
                    CWkPrintPreview dialog(&w, pages);
                    dialog.exec();
                }};
    out << View{"Dateigröße erreicht", [](KQRMainWindow &w) {
                    KQRFileSizeDialog dialog(&w, QStringLiteral("Die Datei ist größer als 100 MB."));
                    dialog.exec();
                }};
    out << View{"Aktualisierung", [](KQRMainWindow &w) {
                    KQRUpdateDialog dialog(&w);
                    dialog.exec();
                }};
    out << View{
        "Tabelle vergrößern", [](KQRMainWindow &w) {
            // Tab 2 is shown before the click so the table's enlarge button is visible.
            auto *view = w.ui.widgetEntry->findChild<KQRTableView *>(QStringLiteral("entrydataDfcy"));
            w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(2);
            QCoreApplication::processEvents();
            view->buttonBigview()->click();
        }};
    return out;
}
// What a check finds on a window, one line per fault.
using Audit = std::function<QStringList(QWidget *window, const QString &name)>;

// Rows of a data-driven check: one per tab of the report editor.
inline void tabRows(KQRMainWindow &w)
{
    // The row data is the tab index and the row name is the tab's text, so a row keeps its index
    // even if the tab's text changes.
    QTest::addColumn<int>("tab");
    auto *tabs = w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i)
        QTest::newRow(qPrintable(tabs->tabText(i))) << i;
}

// Rows of a data-driven check: one per dialog.
inline void dialogRows()
{
    QTest::addColumn<int>("index");
    // This list is used only for its names; auditDialog builds it again and picks the entry by
    // index.
    const QList<View> all = dialogs();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all.at(i).name)) << i;
}

// The whole window with the tab of the report editor shown.
inline QStringList auditTab(KQRMainWindow &w, int tab, const Audit &audit)
{
    auto *tabs = w.ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // The main window is audited as a whole, so widgets outside the tab widget are checked on
    // every tab.
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    return audit(&w, QStringLiteral("tab-") + tabs->tabText(tab));
}

// The dialog of the row, page by page, as the program opens it.
inline QStringList auditDialog(KQRMainWindow &w, int index, const Audit &audit)
{
    // Copied out of a new list, so view stays valid for the rest of this call.
    const View view = dialogs().at(index);
    QStringList found;
    const bool opened = checkModal([&] { view.open(w); }, view.name,
                                   [&](QWidget *dialog, const QString &name) {
                                       // Each fault is prefixed with the dialog or page name, for
                                       // example "Sprache: " followed by the fault.
                                       for (const QString &line : audit(dialog, name))
                                           found << name + QStringLiteral(": ") + line;
                                   },
                                   view.steps);
    if (!opened)
        found << view.name + QStringLiteral(": no dialog came up");
    return found;
}

// The faults into the test log; true when there are none.
inline bool noFaults(const QStringList &found)
{
    for (const QString &line : found)
        qInfo().noquote() << line;
    return found.isEmpty();
}
} // namespace Views
