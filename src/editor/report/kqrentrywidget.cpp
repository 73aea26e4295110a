/*
 * Builds the report editor from the designed form, lists its fourteen sub-table sections with the
 * document's model and append operations, and sets up their views. A data widget mapper on the
 * model of all reports fills the report's own fields and writes them back; when that model is
 * reset, the editor finds its report again by id. updateGui derives the caption and the lock state
 * from the shown row, and enableGui spreads the lock to fields, buttons and views. Row choices
 * from the report list arrive as custom events and are followed only after pending edits have been
 * committed.
 */
#include "editor/report/kqrentrywidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/kqrdatawidgetmapper.h"
#include "editor/timerecording/kqrtableviewdialog.h"
#include "editor/timerecording/kqrtimerecordingwidget.h"
#include "platform/scrollingtabs.h"
#include "platform/storedtext.h"
#include "printing/cwkconfig.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"
#include "text/kqrcompleter.h"
#include "text/registernames.h"

#include <QLineEdit>
#include <QLocale>
#include <QSettings>

std::function<bool(KQREntryWidget *, KQRDocument *, int, const QImage &, int, int *)>
    KQREntryWidget::sketchEditor;
std::function<void(QWidget *, KQRDocument *, int)> KQREntryWidget::deficiencyPhotoWindow;
bool KQREntryWidget::photoWindowsAvailable = false;

namespace
{
// Edit triggers of a report's views while it can be edited: all but a change of the current item.
constexpr QAbstractItemView::EditTriggers EditableTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
} // namespace

KQREntryWidget::KQREntryWidget(QWidget *parent) : QWidget(parent)
{
    // Before the form's views are made, so their enlarge buttons start enabled.
    KQRTableViewDialog::install();
    form.setupUi(this);
    makeTabPagesScroll(form.tabWidget);
    // The weather's fields are completion line edits, which take any length themselves.
    for (QLineEdit *edit : {form.entrydataEnvTemperature, form.entrydataEnvHumidity})
        StoredText::holdAnyLength(edit);
    nameByLabels();

    // The register names are shared by all editors and refilled from this form's tab titles, so
    // registerName's indexes follow the tab order.
    _registerNames.clear();
    for (int i = 0; i < form.tabWidget->count(); ++i)
        _registerNames << form.tabWidget->tabText(i);

    using D = KQRDocument;
    section_list = {
        {form.entrydataAttendees, &D::modelEntryAttendee, &D::appendEntryAttendee},
        {form.entrydataWorkforce, &D::modelEntryWorkforce, &D::appendEntryWorkforce},
        {form.entrydataDelay, &D::modelEntryDelay, &D::appendEntryDelay},
        {form.entrydataObstruction, &D::modelEntryObstruction, &D::appendEntryObstruction},
        {form.entrydataDfcy, &D::modelEntryDfcy, &D::appendEntryDfcy},
        {form.entrydataAcceptance, &D::modelEntryAcceptance, &D::appendEntryAcceptance},
        {form.entrydataDirective, &D::modelEntryDirective, &D::appendEntryDirective},
        {form.entrydataAuxiliaryService, &D::modelEntryAuxiliaryservice, &D::appendEntryAuxiliaryservice},
        {form.entrydataConstructionMeasures, &D::modelEntryConstructionmeasure,
         &D::appendEntryConstructionmeasure},
        {form.entrydataConstructionMaterial, &D::modelEntryConstructionmaterial,
         &D::appendEntryConstructionmaterial},
        {form.entrydataScheduledDelivery, &D::modelEntryScheduleddelivery, &D::appendEntryScheduleddelivery},
        {form.entrydataTelephoneNotice, &D::modelEntryTelephoneNotice, &D::appendEntryTelephoneNotice},
        {form.entrydataConcern, &D::modelEntryConcern, &D::appendEntryConcern},
        {form.entrydataEquipment, &D::modelEntryEquipment, &D::appendEntryEquipment},
    };

    // Each add button passes its section's index, which addRow uses to pick the model and the
    // append operation.
    for (int i = 0; i < section_list.size(); ++i)
        connect(section_list[i].view, &KQRTableView::signalButtonAddClicked, this, [this, i] { addRow(i); });
    for (const Section &section : qAsConst(section_list)) {
        // Walks up from the view until an ancestor is a page of the tab widget; a view on no page
        // gets -1.
        int tab = -1;
        for (QWidget *w = section.view; w && tab < 0 && w != form.tabWidget; w = w->parentWidget())
            tab = form.tabWidget->indexOf(w);
        section_tabs << tab;
    }
    // No view holds a report's model yet; whenever the shown tab changes, its sections are bound.
    section_bound.fill(false, section_list.size());
    connect(form.tabWidget, &QTabWidget::currentChanged, this, [this] { bindShownSections(true); });
    connect(form.entrydataConstructionMaterialSample, &QCheckBox::stateChanged, this,
            &KQREntryWidget::slot_entrydataConstructionMaterialSample_stateChanged);
    connect(form.entrydataPrintNotice, &QCheckBox::stateChanged, this,
            &KQREntryWidget::slot_entrydataPrintNotice_stateChanged);
    connect(form.entrydataPrintTelephoneNotice, &QCheckBox::stateChanged, this,
            &KQREntryWidget::slot_entrydataPrintTelephoneNotice_stateChanged);
    connect(form.pushButtonSave, &QPushButton::clicked, this, &KQREntryWidget::actionSubmit);
    connect(form.entrydataWorkforce, &KQRTableView::mouseClick4TimeRecording, this,
            &KQREntryWidget::slot_entrydataWorkforce_startTimeRecording);
    connect(form.entrydataDfcy, &KQRTableView::mouseClick4DeficienyImageDialog, this,
            &KQREntryWidget::slot_entrydataDfcy_startImageAssignDialog);

    // The same settings enableGui restores when a report becomes editable.
    for (const Section &section : qAsConst(section_list)) {
        KQRTableView *view = section.view;
        view->setEditTriggers(EditableTriggers);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    const int entryTable = KQRSqlTableModel::KQR;
    form.entrydataEnvWeather1->setCompleterData(0, tr("Witterung Bewölkung"), entryTable, QString(), 1);
    form.entrydataEnvWeather1->createCompleter();
    form.entrydataEnvWeather2->setCompleterData(0, tr("Witterung Niederschlag"), entryTable, QString(), 2);
    form.entrydataEnvWeather2->createCompleter();
    form.entrydataEnvWeather3->setCompleterData(0, tr("Witterung Wind"), entryTable, QString(), 3);
    form.entrydataEnvWeather3->createCompleter();
    // Each spell-checked text edit gets a completer built from its row here, parented to the edit
    // itself.
    const struct {
        KQRSpellCheckerCompleterTextEdit *edit;
        int registerIndex;
        QString title;
        int column;
    } texts[] = {
        {form.entrydataProgress, 0, tr("Leistungsstand"), 5},
        {form.entrydataTests, 4, tr("Prüfungen"), 6},
        {form.entrydataIntervention, 3, tr("Eingriffe"), 7},
        {form.entrydataSpecialIncident, 0, tr("Vorkommnisse"), 8},
        {form.entrydataNotice, 4, tr("Notizen"), 9},
    };
    for (const auto &t : texts)
        t.edit->setCompleter(
            new KQRCompleter(t.registerIndex, t.title, entryTable, QString(), t.column, t.edit));

    // After the views' set-up, so that without a document they are locked as well.
    updateGui();
    // Registers for report choices from the list; the destructor removes the registration again.
    WkEventsController::instance()->append(this, WkEventsController::SelectReportRow);

    // The form's own save and revert buttons stay hidden and disabled.
    form.pushButtonSave->setEnabled(false);
    form.pushButtonSave->hide();
    form.pushButtonRevert->setEnabled(false);
    form.pushButtonRevert->hide();
}

KQREntryWidget::~KQREntryWidget()
{
    WkEventsController::instance()->remove(this);
}

// An index outside the stored names gives an empty string.
QString KQREntryWidget::registerName(RegisterNames index)
{
    return index >= 0 && index < _registerNames.size() ? _registerNames.at(index) : QString();
}

// Reads the id column of the shown row from the model of all reports; gives -1 without a document,
// a shown report or that model.
int KQREntryWidget::currentEntryId() const
{
    if (!document || current_row < 0 || !document->modelEntryAll())
        return -1;
    return document->modelEntryAll()->data(current_row, QStringLiteral("id"), Qt::EditRole).toInt();
}

// Any mapper of an earlier document is deleted along with its connections. The mappings must be in
// place before the move to the first report fills the fields.
void KQREntryWidget::slotDocumentOpened(KQRDocument *opened)
{
    document = opened;
    delete mapper;
    mapper = new KQRDataWidgetMapper(this);
    current_row = -1;
    AddMappings();
    actionToFirst();
}

// Leaves the report first, while the document and mapper still exist, then drops the mapper. The
// final updateGui finds no document, clears the caption and locks the inputs.
void KQREntryWidget::slotDocumentClosed(KQRDocument *)
{
    actionGoto(-1, -1);
    RemoveMappings();
    current_row = -1;
    document = nullptr;
    updateGui();
}

void KQREntryWidget::AddMappings()
{
    KQRSqlTableModel *all = document->modelEntryAll();
    mapper->setModel(all);
    // With AutoSubmit, a field that loses the focus writes the shown report at once.
    mapper->setSubmitPolicy(KQRDataWidgetMapper::AutoSubmit);
    const struct {
        QWidget *widget;
        const char *column;
        const char *property;
    } mappings[] = {
        {form.entrydataInspectionDate, "inspection_date", "date"},
        {form.entrydataInspectionTimeFrom, "inspection_time_from", "time"},
        {form.entrydataInspectionTimeTo, "inspection_time_to", "time"},
        {form.entrydataEnvTime, "env_time", "time"},
        {form.entrydataEnvWeather1, "env_weather1", "text"},
        {form.entrydataEnvWeather2, "env_weather2", "text"},
        {form.entrydataEnvWeather3, "env_weather3", "text"},
        {form.entrydataEnvTemperature, "env_temperature", "text"},
        {form.entrydataEnvHumidity, "env_humidity", "text"},
        {form.entrydataProgress, "progress", "plainText"},
        {form.entrydataTests, "tests", "plainText"},
        {form.entrydataIntervention, "interventions", "plainText"},
        {form.entrydataSpecialIncident, "special_incidents", "plainText"},
        {form.entrydataNotice, "notice", "plainText"},
        {form.entrydataConstructionMaterialSample, "construction_material_sample", "checked"},
        {form.entrydataPrintTelephoneNotice, "print_telephone_notice", "checked"},
        {form.entrydataPrintNotice, "print_notice", "checked"},
    };
    // Column names are turned into column numbers of this model.
    for (const auto &m : mappings)
        mapper->addMapping(m.widget, all->fieldIndex(QString::fromLatin1(m.column)), m.property);
    // A re-sorted list and every commit read the reports again, and the shown report may land
    // on another row; the editor and its mapper must keep to it, or edits reach another report.
    connect(all, &QAbstractItemModel::modelAboutToBeReset, mapper,
            [this] { id_before_reset = currentEntryId(); });
    // Both connections use the mapper as their context object, so deleting the mapper in
    // RemoveMappings or on a new document drops them too.
    connect(all, &QAbstractItemModel::modelReset, mapper, [this] { followReportAfterReset(); });
}

// Uses the id saved before the reset only once: it is cleared first. Example: report 42 shown at
// row 3 and re-sorted to row 7 sets current_row to 7 and moves the mapper there without refilling
// the fields. If the report is gone, the old row stays.
void KQREntryWidget::followReportAfterReset()
{
    const int id = id_before_reset;
    id_before_reset = -1;
    if (id < 0 || current_row < 0 || !mapper || !document)
        return;
    const int row = document->modelEntryAll()->rowById(id);
    if (row < 0)
        return;
    current_row = row;
    mapper->followRecordTo(row);
}

void KQREntryWidget::RemoveMappings()
{
    delete mapper;
    mapper = nullptr;
}

// locked stays true without a document, a mapper or a shown report; otherwise the schema decides
// from the report row. The caption shows the report's number and its inspection date in the
// locale's short format.
void KQREntryWidget::updateGui()
{
    QString caption;
    bool locked = true;
    if (mapper && document) {
        if (current_row == -1) {
            caption = tr("<b>Kein Bericht ausgewählt.</b>");
        } else {
            KQRSqlTableModel *all = document->modelEntryAll();
            const QSqlRecord record = all->record(current_row);
            locked = KQRDocumentSchema::reportLocked(all, current_row);
            const QDate date =
                all->data(current_row, QStringLiteral("inspection_date"), Qt::EditRole).toDate();
            // The number is the diary's text, shown as written inside the caption's markup.
            caption = tr("<b>Baubericht %0 vom %1.</b>")
                          .arg(record.value(QStringLiteral("number")).toString().toHtmlEscaped(),
                               QLocale().toString(date, QLocale::ShortFormat));
        }
    }
    form.labelEntryInfo->setText(caption);
    enableGui(!locked);
    updateGuiWorkforceCount();
}

void KQREntryWidget::enableGui(bool enabled)
{
    // Stored for the deficiency photo window check; DisableEditors carries the enabled flag to the
    // other listeners.
    inputs_enabled = enabled;
    WkEventsController::instance()->send_event(WkEventsController::DisableEditors, enabled);
    const QList<QWidget *> inputs = {
        form.entrydataInspectionDate,
        form.entrydataInspectionTimeFrom,
        form.entrydataInspectionTimeTo,
        form.entrydataEnvWeather1,
        form.entrydataEnvTemperature,
        form.entrydataEnvWeather2,
        form.entrydataEnvHumidity,
        form.entrydataEnvWeather3,
        form.entrydataEnvTime,
        form.entrydataProgress,
        form.entrydataTests,
        form.entrydataIntervention,
        form.entrydataSpecialIncident,
        form.entrydataNotice,
        form.entrydataConstructionMaterialSample,
        form.entrydataPrintTelephoneNotice,
        form.entrydataPrintNotice,
    };
    for (QWidget *widget : inputs)
        widget->setEnabled(enabled);
    // Photo and sketch buttons need the windows the application provides.
    for (QPushButton *button : {form.pushButtonPhotos1, form.pushButtonPhotos2, form.pushButtonPhotos3,
                                form.pushButtonPhotos4, form.pushButtonPhotos5})
        button->setEnabled(enabled && photoWindowsAvailable);
    for (QPushButton *button : {form.pushButtonSketch1, form.pushButtonSketch2, form.pushButtonSketch3})
        button->setEnabled(enabled && bool(sketchEditor));

    // Drag and drop follow the lock, and selection and edit triggers are set for each state.
    for (const Section &section : qAsConst(section_list)) {
        KQRTableView *view = section.view;
        view->setDragEnabled(enabled);
        view->setAcceptDrops(enabled);
        view->setDropIndicatorShown(enabled);
        if (enabled) {
            view->setEditTriggers(EditableTriggers);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
        } else {
            view->setEditTriggers(QAbstractItemView::AllEditTriggers);
            view->setSelectionMode(QAbstractItemView::NoSelection);
        }
    }
}

// Sums person_count over all workforce rows of the shown report after fetching them all; rows with
// 3 and 2 persons give "5 Personen". Without a mapper or a report, the label is cleared.
void KQREntryWidget::updateGuiWorkforceCount()
{
    const int id = mapper ? currentEntryId() : -1;
    if (id < 0) {
        form.labelWorkforceCount->clear();
        return;
    }
    KQRSqlTableModel *workforce = document->modelEntryWorkforce(id);
    workforce->fetch_all();
    int sum = 0;
    for (int row = 0; row < workforce->rowCount(); ++row)
        sum += workforce->data(row, QStringLiteral("person_count"), Qt::EditRole).toInt();
    form.labelWorkforceCount->setText(tr("%1 Personen").arg(sum));
}

// A change of the reports table counts as a pending edit only when its row range holds the shown
// row. A change from any other sender, such as a sub-table model, always counts. The GUI is
// refreshed either way.
void KQREntryWidget::dataChangedHandler(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    auto *model = qobject_cast<KQRSqlTableModel *>(sender());
    if (model && model->tableName() == QLatin1String("entry")) {
        if (topLeft.row() <= current_row && current_row <= bottomRight.row())
            pending_edits = true;
    } else {
        pending_edits = true;
    }
    updateGui();
}

// Each of the three checkbox slots only marks doc_modified on any state change.
void KQREntryWidget::slot_entrydataConstructionMaterialSample_stateChanged(int)
{
    doc_modified = true;
}

void KQREntryWidget::slot_entrydataPrintNotice_stateChanged(int)
{
    doc_modified = true;
}

void KQREntryWidget::slot_entrydataPrintTelephoneNotice_stateChanged(int)
{
    doc_modified = true;
}

// Without a report nothing happens. The section is bound before the append, so its view already
// holds the report's model when the new row appears.
void KQREntryWidget::addRow(int section)
{
    const int id = currentEntryId();
    if (id < 0)
        return;
    bindSection(section, true);
    (document->*(section_list.at(section).append))(id);
}

// The count is refreshed only when the recording reports success.
void KQREntryWidget::slot_entrydataWorkforce_startTimeRecording(int, int workforceId, int entryId)
{
    if (document && KQRTimeRecordingWidget::recordTimes(this, document, workforceId, entryId))
        updateGuiWorkforceCount();
}

void KQREntryWidget::slot_entrydataDfcy_startImageAssignDialog(int, int, int entryId)
{
    // The photo window changes photos: a finished report keeps its own, as its photo buttons do.
    if (document && deficiencyPhotoWindow && inputs_enabled)
        deficiencyPhotoWindow(this, document, entryId);
}

// The editor gets a white picture of the configured sketch size. Nothing follows when it declines,
// reports no photo id, or kind is outside 1 to 3. Otherwise the new photo's row in that kind's
// photo model is announced through the matching displayPhotos signal.
void KQREntryWidget::startSketcher(int kind)
{
    const int id = currentEntryId();
    if (id < 0 || !sketchEditor)
        return;
    QImage picture(CWkConfig::sketchSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    int photoId = -1;
    if (!sketchEditor(this, document, id, picture, kind, &photoId) || kind < 1 || kind > 3 || photoId == -1)
        return;
    KQRSqlTableModel *photos = document->modelEntryPhoto(id, kind);
    if (!photos)
        return;
    const int row = photos->rowById(photoId);
    switch (kind) {
    case 1:
        emit displayPhotos1(row);
        break;
    case 2:
        emit displayPhotos2(row);
        break;
    default:
        emit displayPhotos3(row);
        break;
    }
}

// Re-runs highlighting on the five spell-checked text fields.
void KQREntryWidget::slot_rehighlight()
{
    for (KQRSpellCheckerCompleterTextEdit *edit :
         {form.entrydataProgress, form.entrydataTests, form.entrydataIntervention,
          form.entrydataSpecialIncident, form.entrydataNotice})
        edit->slot_rehighlight();
}

// Only SelectReportRow events are handled.
void KQREntryWidget::customEvent(QEvent *event)
{
    if (int(event->type()) != WkEventsController::SelectReportRow)
        return;
    // The user has chosen again since: only the newest choice counts.
    auto *choice = static_cast<WkEvent *>(event);
    if (!WkEventsController::instance()->isLatest(choice))
        return;
    // Pending edits are committed first, and commitKeepingRow may change row to where the chosen
    // report stands after the commit re-sorted the list.
    int row = choice->value(0).toInt();
    if (pending_edits && !commitKeepingRow(&row)) {
        // The list moved on, but the edits could not be stored: it returns to this report.
        WkEventsController::instance()->send_event(WkEventsController::SetCurrentRow, current_row);
        return;
    }
    actionGoto(row, -1);
}
