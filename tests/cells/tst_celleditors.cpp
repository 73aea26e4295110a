/*
 * Checks how KQRItemDelegate picks, fills and places the editor for a cell from the column's
 * editor kind and the view's locked state, and how it paints cells. init builds a fresh Document
 * from the fixture and installs a Host; model() maps short names to the document's models for
 * entry 1. Each test sets a model on a KQRTableView, takes the view's delegate and calls
 * createEditor, setEditorData, setModelData, updateEditorGeometry or paint directly, or drives a
 * shown view with keys. The German default locale set once in initTestCase decides how decimals
 * appear.
 */
#include "cellsfixture.h"
#include "editor/cells/kqrfilelineedit.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/cells/kqrtexteditcombobox.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"
#include "editor/tableview/kqrtableview.h"
#include "text/kqrcompleter.h"
#include "text/kqrspellcheckercompletertextedit.h"

#include <QAccessible>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

using namespace CellsFixture;
using K = KQREditorKinds;

namespace
{
// The cell as the view's delegate paints it on a transparent picture.
QImage paintCell(KQRTableView &view, const QModelIndex &index, bool selected)
{
    // The image starts transparent, so pixels the delegate leaves alone stay transparent.
    QImage image(80, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = image.rect();
    // Enabled and active as a focused, usable view would be; State_Selected is added only for the
    // selected case.
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.widget = &view;
    QPainter painter(&image);
    view.itemDelegate()->paint(&painter, option, index);
    return image;
}
} // namespace

class TestCellEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorOfKind_data();
    void editorOfKind();
    void filling_data();
    void filling();
    void multiLineEditorStaysInViewport();
    void returnBreaksTheLine();
    void editorsStayOpenUnderTheirPopups_data();
    void editorsStayOpenUnderTheirPopups();
    void boolKindWithoutCheckBox();
    void minutesText_data();
    void minutesText();
    void decimalsInLocale();
    void minutesPlaceholder_data();
    void minutesPlaceholder();
    void lockedReportsGreyInTheList();
    void paintedGreyOrEmpty_data();
    void paintedGreyOrEmpty();

private:
    KQRSqlTableModel *model(const QString &name) const;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Document> doc;
    std::unique_ptr<Host> host;
};

void TestCellEditors::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // Set once for the whole run; fills such as 7,50 depend on it, and decimalsInLocale puts it
    // back after changing it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCellEditors::init()
{
    doc = std::make_unique<Document>(*env);
    // A failed build leaves no document, and every test needs one.
    QVERIFY(doc->get());
    host = std::make_unique<Host>();
}

void TestCellEditors::cleanup()
{
    // Torn down in the reverse order of creation.
    host.reset();
    doc.reset();
}

// Unknown names give null, which editorOfKind checks before use.
KQRSqlTableModel *TestCellEditors::model(const QString &name) const
{
    KQRDocument *d = doc->get();
    if (name == QLatin1String("attendee"))
        return d->modelEntryAttendee(1);
    if (name == QLatin1String("workforce"))
        return d->modelEntryWorkforce(1);
    if (name == QLatin1String("records"))
        return d->modelEntryTimeRecording(1);
    if (name == QLatin1String("dfcy"))
        return d->modelEntryDfcy(1);
    if (name == QLatin1String("photos"))
        return d->modelEntryPhoto2(1);
    if (name == QLatin1String("equipment"))
        return d->modelEntryEquipment(1);
    if (name == QLatin1String("delivery"))
        return d->modelEntryScheduleddelivery(1);
    return nullptr;
}

void TestCellEditors::editorOfKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("editor"); // class the editor inherits; empty: none
    // opensLocked: the editor still opens when the view is locked; an empty editor name means no
    // editor in either state, as for the photo count.
    QTest::addColumn<bool>("opensLocked");
    QTest::newRow("person picker") << "attendee"
                                   << "company_id"
                                   << "CWkCompanyComboBox" << false;
    QTest::newRow("company picker") << "workforce"
                                    << "company_id"
                                    << "CWkCompanyComboBox" << false;
    QTest::newRow("workforce sum read-only") << "workforce"
                                             << "person_count"
                                             << "QLineEdit" << false;
    QTest::newRow("person count") << "records"
                                  << "person_count"
                                  << "QSpinBox" << false;
    QTest::newRow("breaks") << "records"
                            << "breaks"
                            << "QSpinBox" << false;
    QTest::newRow("record time") << "records"
                                 << "time_from"
                                 << "KQRTimeEdit" << false;
    QTest::newRow("hours") << "records"
                           << "hours"
                           << "QLineEdit" << false;
    QTest::newRow("deficiency text") << "dfcy"
                                     << "description"
                                     << "KQRSpellCheckerCompleterTextEdit" << false;
    QTest::newRow("room name") << "dfcy"
                               << "roomname"
                               << "KQRSpellCheckerCompleterTextEdit" << false;
    QTest::newRow("deficiency date") << "dfcy"
                                     << "date"
                                     << "KQRDateEdit" << false;
    QTest::newRow("photo count") << "dfcy"
                                 << "image_cnt"
                                 << "" << false;
    QTest::newRow("deficiency chooser") << "photos"
                                        << "relation_id"
                                        << "KQRTextEditComboBox" << false;
    QTest::newRow("photo company") << "photos"
                                   << "company_id"
                                   << "CWkCompanyComboBox" << false;
    QTest::newRow("equipment text") << "equipment"
                                    << "equipment"
                                    << "QLineEdit" << false;
    QTest::newRow("entry time") << "equipment"
                                << "entry_time"
                                << "KQRTimeEdit" << false;
    QTest::newRow("operating time") << "equipment"
                                    << "operating_time"
                                    << "QLineEdit" << false;
    QTest::newRow("attached file") << "delivery"
                                   << "document"
                                   << "KQRFileLineEdit" << true;
    QTest::newRow("no kind") << "equipment"
                             << "pos"
                             << "QLineEdit" << true;
}

void TestCellEditors::editorOfKind()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, editor);
    QFETCH(bool, opensLocked);
    KQRSqlTableModel *m = model(table);
    QVERIFY(m && m->rowCount() > 0);
    // Each row is checked in the draft and then the locked state; a locked view must give no
    // editor unless the row opens locked, as the delivery's file and the kindless pos column do.
    for (bool locked : {false, true}) {
        KQRTableView view;
        view.setModel(m);
        view.disable_editors(!locked);
        const QModelIndex index = m->index(0, m->fieldIndex(field));
        QStyleOptionViewItem option;
        option.rect = view.visualRect(index);
        auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
        // Declared after the view so it is destroyed first and leaves the viewport; a fresh editor
        // is made for each state.
        std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), option, index));
        const QString expected = locked && !opensLocked ? QString() : editor;
        if (expected.isEmpty()) {
            QVERIFY2(!widget, qPrintable(widget ? widget->metaObject()->className() : ""));
            continue;
        }
        QVERIFY(widget);
        QVERIFY2(widget->inherits(qPrintable(expected)), widget->metaObject()->className());
        // A screen reader names the editor, where the typing goes, after its column.
        QWidget *typed = widget.get();
        // The text-edit combo box takes typing in its inner text edit, so that is the widget whose
        // name is checked.
        if (auto *chooser = qobject_cast<KQRTextEditComboBox *>(typed))
            typed = chooser->textEdit();
        const QString title = m->headerData(index.column(), Qt::Horizontal).toString();
        QVERIFY(!title.isEmpty());
        QCOMPARE(typed->accessibleName(), title);
        // Qt reads a drop-down's chosen entry as its name on Linux.
        if (!qobject_cast<QComboBox *>(typed))
            QCOMPARE(QAccessible::queryAccessibleInterface(typed)->text(QAccessible::Name), title);
        if (auto *file = qobject_cast<KQRFileLineEdit *>(widget.get())) {
            // A locked report's attachment opens, but cannot be replaced or removed.
            QCOMPARE(file->attachButton() == nullptr, locked);
            QCOMPARE(file->removeButton() == nullptr, locked);
            QVERIFY(file->openButton());
        }
        if (auto *text = qobject_cast<KQRSpellCheckerCompleterTextEdit *>(widget.get())) {
            // Only the deficiency description knows its cell for the duplicate check.
            const bool description = field == QLatin1String("description");
            // Room name uses the same editor class with empty table and field names, yet both know
            // their model index and have a completer.
            QCOMPARE(text->tableName, description ? QStringLiteral("entry_progress") : QString());
            QCOMPARE(text->fieldName, description ? QStringLiteral("description") : QString());
            QCOMPARE(text->modelIndex, index);
            QVERIFY(text->completer());
        }
        // Hours take decimals through a QDoubleValidator, and the workforce person count is a
        // read-only line edit.
        if (field == QLatin1String("hours"))
            QVERIFY(
                qobject_cast<const QDoubleValidator *>(qobject_cast<QLineEdit *>(widget.get())->validator()));
        if (field == QLatin1String("person_count") && table == QLatin1String("workforce"))
            QVERIFY(qobject_cast<QLineEdit *>(widget.get())->isReadOnly());
    }
}

void TestCellEditors::filling_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Worked fills: 480 minutes show as 8:00 and 45 as 0:45, 0 minutes as nothing, 7.5 hours as
    // 7,50 in German, and a NULL in breaks or entry time as an empty editor.
    QTest::newRow("480 minutes") << "equipment" << 1 << "operating_time"
                                 << "8:00";
    QTest::newRow("45 minutes") << "equipment" << 1 << "downtime"
                                << "0:45";
    QTest::newRow("0 minutes") << "equipment" << 2 << "operating_time"
                               << "";
    QTest::newRow("decimal in German") << "records" << 3 << "hours"
                                       << "7,50";
    QTest::newRow("no hours") << "records" << 1 << "hours"
                              << "";
    QTest::newRow("empty breaks") << "records" << 3 << "breaks"
                                  << "";
    QTest::newRow("breaks") << "records" << 1 << "breaks"
                            << "45";
    QTest::newRow("midnight time empty") << "equipment" << 2 << "entry_time"
                                         << "";
    QTest::newRow("time") << "equipment" << 1 << "entry_time"
                          << "22:00";
}

void TestCellEditors::filling()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, text);
    KQRSqlTableModel *m = model(table);
    KQRTableView view;
    view.setModel(m);
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const QModelIndex index = m->index(m->rowById(id), m->fieldIndex(field));
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), option, index));
    QVERIFY(widget);
    delegate->setEditorData(widget.get(), index);
    // Spin boxes are read by cleanText, which omits any prefix or suffix; every other editor here
    // is read as a QLineEdit, the time editor included.
    if (auto *spin = qobject_cast<QSpinBox *>(widget.get()))
        QCOMPARE(spin->cleanText(), text);
    else
        QCOMPARE(qobject_cast<QLineEdit *>(widget.get())->text(), text);
}

void TestCellEditors::multiLineEditorStaysInViewport()
{
    KQRSqlTableModel *m = model(QStringLiteral("dfcy"));
    KQRTableView view;
    view.setModel(m);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const int column = m->fieldIndex(QStringLiteral("description"));
    const int viewport = view.viewport()->height();
    // Row 0 ends 30 pixels above the viewport's bottom and row 1 starts there. With a viewport 180
    // high, row 0 (150 high) gets min(600, 100, 178) = 100 and opens at its own top, while row 1
    // (20 high at y 150) gets min(80, 100, 178) = 80 and would overrun, so it moves up to 180 - 80
    // = 100.
    view.setRowHeight(0, viewport - 30);
    view.setRowHeight(1, 20);
    for (int row : {0, 1}) {
        const QModelIndex index = m->index(row, column);
        QStyleOptionViewItem option;
        option.rect = view.visualRect(index);
        std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), option, index));
        delegate->updateEditorGeometry(widget.get(), option, index);
        const int expected = qMin(qMin(4 * option.rect.height(), 100), viewport - 2);
        QCOMPARE(widget->height(), expected);
        QCOMPARE(widget->x(), option.rect.x());
        QVERIFY(widget->geometry().bottom() < viewport);
        if (row == 0)
            QCOMPARE(widget->y(), option.rect.y()); // opens downwards over the rows below
        else
            QCOMPARE(widget->y(), viewport - expected); // near the bottom it opens upwards
    }
}

void TestCellEditors::returnBreaksTheLine()
{
    KQRSqlTableModel *m = model(QStringLiteral("dfcy"));
    KQRTableView view;
    view.setModel(m);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex index = m->index(0, m->fieldIndex(QStringLiteral("description")));
    view.setCurrentIndex(index); // opens the editor
    auto *edit = qobject_cast<QTextEdit *>(view.indexWidget(index));
    QVERIFY(edit);
    int closed = 0;
    // closed counts closeEditor signals: Return must add a line break and keep the editor open,
    // and only Tab closes it, once, committing both lines to the model.
    connect(view.itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [&closed] { ++closed; });
    edit->setPlainText(QStringLiteral("Riss"));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("Wand"));
    QCOMPARE(closed, 0);
    QCOMPARE(edit->toPlainText(), QStringLiteral("Riss\nWand"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(closed, 1);
    QCOMPARE(m->data(0, QStringLiteral("description"), Qt::EditRole).toString(),
             QStringLiteral("Riss\nWand"));
}

void TestCellEditors::editorsStayOpenUnderTheirPopups_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("popupOpen");
    QTest::newRow("time picker open") << "records"
                                      << "time_from" << true;
    QTest::newRow("time picker closed") << "records"
                                        << "time_from" << false;
    QTest::newRow("calendar open") << "dfcy"
                                   << "date" << true;
    QTest::newRow("calendar closed") << "dfcy"
                                     << "date" << false;
}

void TestCellEditors::editorsStayOpenUnderTheirPopups()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, popupOpen);
    KQRSqlTableModel *m = model(table);
    KQRTableView view;
    view.setModel(m);
    QAbstractItemDelegate *delegate = view.itemDelegate();
    const QModelIndex index = m->index(0, m->fieldIndex(field));
    std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    int closed = 0;
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [&closed] { ++closed; });
    // The popup flags are set directly instead of opening a real picker or calendar.
    if (auto *time = qobject_cast<KQRTimeEdit *>(widget.get()))
        time->timePickerActive = popupOpen;
    else if (auto *date = qobject_cast<KQRDateEdit *>(widget.get()))
        date->calendarActive = popupOpen;
    else
        QFAIL("no time or date editor");
    // Leaving the cell for the picker or the calendar must not close its editor.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // Called through QObject, where eventFilter is public, so the delegate's override runs on the
    // focus-out.
    static_cast<QObject *>(delegate)->eventFilter(widget.get(), &out);
    QCOMPARE(closed, popupOpen ? 0 : 1);
}

void TestCellEditors::boolKindWithoutCheckBox()
{
    // A boolean kind on a column whose default editor is no check box is written by the base class.
    KQRSqlTableModel *m = model(QStringLiteral("equipment"));
    KQRTableView view;
    view.setModel(m);
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const int column = m->fieldIndex(QStringLiteral("comment"));
    // The comment column gets BOOL_EDITOR while its editor stays a line edit; the typed text must
    // still reach the model unchanged.
    delegate->setEditorType(column, K::BOOL_EDITOR);
    const QModelIndex index = m->index(0, column);
    std::unique_ptr<QWidget> widget(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), index));
    QVERIFY(widget);
    delegate->setEditorData(widget.get(), index);
    auto *edit = qobject_cast<QLineEdit *>(widget.get());
    QVERIFY(edit);
    edit->setText(QStringLiteral("frei"));
    delegate->setModelData(widget.get(), m, index);
    QCOMPARE(m->data(0, QStringLiteral("comment"), Qt::EditRole).toString(), QStringLiteral("frei"));
}

void TestCellEditors::minutesText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    // 570 is 9 hours 30, 5 pads to 0:05, 0 shows nothing, -75 keeps its sign as -1:15, and 6000
    // stays 100:00 instead of wrapping at a day.
    QTest::newRow("570") << 570 << "9:30";
    QTest::newRow("90") << 90 << "1:30";
    QTest::newRow("5") << 5 << "0:05";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("-75") << -75 << "-1:15";
    QTest::newRow("long") << 6000 << "100:00";
}

void TestCellEditors::minutesText()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(KQRItemDelegate::minutesText(minutes), text);
    int back = -1;
    // Only positive values with text are parsed back; 0 has no text and negatives are not
    // round-tripped.
    if (!text.isEmpty() && minutes > 0) {
        QVERIFY(KQRItemDelegate::parseDuration(text, &back));
        QCOMPARE(back, minutes);
    }
}

void TestCellEditors::decimalsInLocale()
{
    KQRItemDelegate delegate(0, nullptr);
    // The locale argument is the C locale, yet a double comes out with a comma and two decimals,
    // so the default locale decides; a string is returned as it is.
    QCOMPARE(delegate.displayText(1.5, QLocale::c()), QStringLiteral("1,50"));
    QCOMPARE(delegate.displayText(QString::fromLatin1("1.5"), QLocale::c()), QStringLiteral("1.5"));
    // Switching the default to English gives a point, and German is restored for the later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(delegate.displayText(1.5, QLocale::c()), QStringLiteral("1.50"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCellEditors::minutesPlaceholder_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("text");
    // Equipment 2 has 0 operating minutes: editable it shows a placeholder, locked it shows
    // nothing; equipment 1's 480 minutes still show when locked.
    QTest::newRow("placeholder while editable") << 2 << false << true;
    QTest::newRow("nothing when locked") << 2 << true << false;
    QTest::newRow("minutes when locked") << 1 << true << true;
}

void TestCellEditors::minutesPlaceholder()
{
    QFETCH(int, id);
    QFETCH(bool, locked);
    QFETCH(bool, text);
    KQRSqlTableModel *m = model(QStringLiteral("equipment"));
    KQRTableView view;
    view.setModel(m);
    view.disable_editors(!locked);
    const QModelIndex index = m->index(m->rowById(id), m->fieldIndex(QStringLiteral("operating_time")));
    const QImage image = paintCell(view, index, false);
    // Anything drawn besides the cell's background is text.
    const QRgb background = image.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    // The loops stop at the first pixel that differs from the corner, so drawn means any text was
    // painted.
    QCOMPARE(drawn, text);
}

void TestCellEditors::lockedReportsGreyInTheList()
{
    // modelEntryAll lists the reports; those with a nonzero locked value must paint their number
    // cell in Midlight, the others not.
    KQRSqlTableModel *reports = (*doc)->modelEntryAll();
    KQRTableView view;
    view.setModel(reports);
    const QPalette palette = view.palette();
    const QRgb grey = palette.brush(palette.currentColorGroup(), QPalette::Midlight).color().rgba();
    const int column = reports->fieldIndex(QStringLiteral("number"));
    for (int row = 0; row < reports->rowCount(); ++row) {
        const bool locked = reports->data(row, QStringLiteral("locked"), Qt::EditRole).toInt() != 0;
        const QImage image = paintCell(view, reports->index(row, column), false);
        QCOMPARE(image.pixel(1, 1) == grey, locked);
    }
}

void TestCellEditors::paintedGreyOrEmpty_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind"); // -1: the model's own
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("background"); // "grey", "base" (nothing but Base), "other"
    // Locked text and minutes paint grey; a NO_EDITOR kind paints grey even in a draft; equipment
    // 2's NULL entry time under TIME_EDITOR paints nothing but Base, whether selected or locked.
    QTest::newRow("text editable") << "equipment" << 1 << -1 << false << false << "other";
    QTest::newRow("text locked") << "equipment" << 1 << -1 << true << false << "grey";
    QTest::newRow("minutes locked") << "operating_time" << 1 << -1 << true << false << "grey";
    QTest::newRow("check box kind") << "comment" << 1 << int(K::NO_EDITOR) << false << false << "grey";
    QTest::newRow("midnight selected") << "entry_time" << 2 << int(K::TIME_EDITOR) << false << true << "base";
    QTest::newRow("midnight locked") << "entry_time" << 2 << int(K::TIME_EDITOR) << true << false << "base";
}

void TestCellEditors::paintedGreyOrEmpty()
{
    QFETCH(QString, field);
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(bool, locked);
    QFETCH(bool, selected);
    QFETCH(QString, background);
    KQRSqlTableModel *m = model(QStringLiteral("equipment"));
    KQRTableView view;
    view.setModel(m);
    view.disable_editors(!locked);
    auto *delegate = qobject_cast<KQRItemDelegate *>(view.itemDelegate());
    const QModelIndex index = m->index(m->rowById(id), m->fieldIndex(field));
    // A kind set on the delegate overrides the model's own for the whole column before painting.
    if (kind >= 0)
        delegate->setEditorType(index.column(), K::EDITOR(kind));

    const QImage image = paintCell(view, index, selected);
    const QPalette palette = view.palette();
    const QColor grey = palette.brush(palette.currentColorGroup(), QPalette::Midlight).color();
    const QColor base = palette.brush(palette.currentColorGroup(), QPalette::Base).color();
    // Pixel (1, 1) stands for the cell's background.
    const QColor corner = image.pixelColor(1, 1);
    if (background == QLatin1String("grey"))
        QCOMPARE(corner.rgba(), grey.rgba());
    else
        QVERIFY(corner.rgba() != grey.rgba());
    if (background == QLatin1String("base")) {
        // Nothing but the base colour: no text, no selection.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y).rgba(), base.rgba());
    }
}

QTEST_MAIN(TestCellEditors)
#include "tst_celleditors.moc"
