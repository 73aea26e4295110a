/*
 * A dialog that shows and edits one kind of photo for the report the report editor is on: a table
 * of photo rows sorted by "pos", next to a preview of the selected picture. Row changes from the
 * report editor arrive through slot_entryWidget_currentRowChanged and setModel, which either binds
 * the table through a sort proxy to the document's photo model for that report and kind, or
 * unbinds and disables the window. Clicks and current-row changes load a picture into the scene,
 * and lastImageId stops the same picture being loaded twice. A locked report turns off editing,
 * dragging and the edit buttons. Closing submits the model and stores the window geometry per
 * kind.
 */
#include "photos/kqrimagemanagerwidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/kqrfotoconfigdialog.h"

#include <QCloseEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QToolButton>

const QString KQRImageManagerWidget::ImageManagerColumnsKey = QStringLiteral("image_manager/colums");
const QString KQRImageManagerWidget::ImageManagerRowsKey = QStringLiteral("image_manager/rows");
const QString KQRImageManagerWidget::ImageManagerColumnsDfcyKey = QStringLiteral("image_manager/columsDfcy");
const QString KQRImageManagerWidget::ImageManagerRowsDfcyKey = QStringLiteral("image_manager/rowsDfcy");
const QString KQRImageManagerWidget::GeometryKey = QStringLiteral("Geometries/ImageManager");

namespace
{
// The triggers used while the report is editable; followLockState swaps them for NoEditTriggers
// when the report is locked.
const QAbstractItemView::EditTriggers EditTriggers = QAbstractItemView::DoubleClicked |
                                                     QAbstractItemView::SelectedClicked |
                                                     QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed;
} // namespace

KQRImageManagerWidget::KQRImageManagerWidget(int kind, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint),
      m_kind(kind)
{
    buildForm();
    // The window starts disabled; setModel enables it only once a photo model is bound.
    setEnabled(false);
    graphicsViewImage->setBackgroundBrush(QBrush(Qt::lightGray));
    graphicsViewImage->setScene(scene);

    tableViewImages->setButtonBigviewVisible(false);
    tableViewImages->setButtonAddVisible(false);
    tableViewImages->setButtonDeleteVisible(false);
    tableViewImages->setEditTriggers(EditTriggers);
    tableViewImages->setDragEnabled(true);
    tableViewImages->setAcceptDrops(true);
    tableViewImages->setDropIndicatorShown(true);
    tableViewImages->setDragDropMode(QAbstractItemView::DragDrop);
    tableViewImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewImages->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Both accept and reject submit the photo model through actionSave.
    connect(this, &QDialog::accepted, this, &KQRImageManagerWidget::actionSave);
    connect(this, &QDialog::rejected, this, &KQRImageManagerWidget::actionSave);
    connect(tableViewImages->horizontalHeader(), &QHeaderView::sectionResized, this,
            &KQRImageManagerWidget::saveResizedSizes);
    connect(tableViewImages, &QAbstractItemView::clicked, this,
            &KQRImageManagerWidget::on_tableViewImages_clicked);

    // The hint is a child of the picture view, laid over it; it is sized to the view here and
    // again in showHint, because the view may have changed size in between.
    hintLabel =
        new QLabel(tr("Die Reihenfolge der Bilder\nlässt sich per Drag & Drop ändern,\nindem Sie den Eintrag "
                      "in der Liste\nmit der Maus anklicken\n und an die gewünschte Stelle ziehen."),
                   graphicsViewImage);
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->resize(graphicsViewImage->size());
    // One sentence for a screen reader, whatever the line breaks on screen.
    hintLabel->setAccessibleName(hintLabel->text().simplified());

    // The key carries the kind, so the window of each kind keeps its own size and position.
    const QByteArray geometry = QSettings().value(GeometryKey + QString::number(m_kind)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

KQRImageManagerWidget::~KQRImageManagerWidget() = default;

void KQRImageManagerWidget::buildForm()
{
    setObjectName(QStringLiteral("KQRImageManagerWidgetClass"));
    setWindowTitle(tr("Fotos"));
    resize(1239, 650);
    setMinimumSize(600, 500);
    setSizeGripEnabled(true);
    scene = new QGraphicsScene(this);
    tableViewImages = new KQRTableView(this);
    tableViewImages->setObjectName(QStringLiteral("tableViewImages"));
    tableViewImages->setMinimumWidth(550);
    QFont big = tableViewImages->font();
    big.setPointSize(13);
    tableViewImages->setFont(big);
    graphicsViewImage = new QGraphicsView(this);
    graphicsViewImage->setObjectName(QStringLiteral("graphicsViewImage"));

    const auto tool = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };
    toolButtonAddImages = tool("toolButtonAddImages", tr("Bilder hinzufügen"));
    toolButtonAddFolder = tool("toolButtonAddFolder", tr("Ordner hinzufügen"));
    toolButtonRemoveImages = tool("toolButtonRemoveImages", tr("Bilder entfernen"));
    toolButtonRemoveAll = tool("toolButtonRemoveAll", tr("Alle Bilder entfernen"));
    toolButtonExportImages = tool("toolButtonExportImages", tr("Bilder exportieren"));

    QFont small = font();
    small.setPointSize(11);
    const auto push = [this, &small](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFont(small);
        // Neither auto-default nor default, so Return pressed in the table or a cell editor does
        // not press any of these buttons.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    pushButtonStartPhotoEditor = push("pushButtonStartPhotoEditor", tr("In das Bild zeichnen und schreiben"));
    pushButtonEinstellungen = push("pushButtonEinstellungen", tr("Bildgröße Fotos"));
    pushButtonSketchSize = push("pushButtonSketchSize", tr("Bildgröße Skizzen"));
    pushButtonOk = push("pushButtonOk", tr("OK"));
    pushButtonOk->setIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")));
    toolButtonExportImages->setFont(small);

    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(tableViewImages, 0, 0);
    grid->addWidget(graphicsViewImage, 0, 1);
    // Two rows of buttons under both columns: in one row beside each other they would not show
    // their texts in any usual window width.
    auto *files = new QHBoxLayout;
    for (QToolButton *b :
         {toolButtonAddImages, toolButtonAddFolder, toolButtonRemoveImages, toolButtonRemoveAll})
        files->addWidget(b);
    files->addStretch();
    files->addWidget(toolButtonExportImages);
    grid->addLayout(files, 1, 0, 1, 2);
    auto *edit = new QHBoxLayout;
    edit->addWidget(pushButtonStartPhotoEditor);
    edit->addStretch();
    edit->addWidget(pushButtonEinstellungen);
    edit->addWidget(pushButtonSketchSize);
    edit->addStretch();
    edit->addWidget(pushButtonOk);
    grid->addLayout(edit, 2, 0, 1, 2);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(grid);
    // Never smaller than its buttons and lists need.
    setMinimumSize(minimumSize().expandedTo(outer->minimumSize()));

    connect(toolButtonAddImages, &QToolButton::clicked, this,
            &KQRImageManagerWidget::on_toolButtonAddImages_clicked);
    connect(toolButtonAddFolder, &QToolButton::clicked, this,
            &KQRImageManagerWidget::on_toolButtonAddFolder_clicked);
    connect(toolButtonRemoveImages, &QToolButton::clicked, this,
            &KQRImageManagerWidget::on_toolButtonRemoveImages_clicked);
    connect(toolButtonRemoveAll, &QToolButton::clicked, this,
            &KQRImageManagerWidget::on_toolButtonRemoveAll_clicked);
    connect(toolButtonExportImages, &QToolButton::clicked, this,
            &KQRImageManagerWidget::on_toolButtonExportImages_clicked);
    connect(pushButtonOk, &QPushButton::clicked, this, &KQRImageManagerWidget::on_pushButtonOk_clicked);
    connect(pushButtonEinstellungen, &QPushButton::clicked, this,
            &KQRImageManagerWidget::on_pushButtonEinstellungen_clicked);
    connect(pushButtonSketchSize, &QPushButton::clicked, this,
            &KQRImageManagerWidget::on_pushButtonSketchSize_clicked);
    connect(pushButtonStartPhotoEditor, &QPushButton::clicked, this,
            &KQRImageManagerWidget::on_pushButtonStartPhotoEditor_clicked);
    // Only a shown picture can be drawn on.
    pushButtonStartPhotoEditor->setEnabled(false);
}

void KQRImageManagerWidget::showHint()
{
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->resize(graphicsViewImage->size());
    hintLabel->show();
}

// A row of -1, or no all-reports model, gives id 0, which setModel treats as no report and
// unbinds.
void KQRImageManagerWidget::slot_entryWidget_currentRowChanged(int row)
{
    if (!document)
        return;
    int id = 0;
    if (row >= 0 && document->modelEntryAll())
        id = document->modelEntryAll()->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    setModel(m_kind, id);
}

// The view's model is removed before the proxy is deleted, so the view never holds a deleted
// model.
void KQRImageManagerWidget::unbind()
{
    m_photoModel = nullptr;
    tableViewImages->setModel(nullptr);
    delete proxyModel;
    proxyModel = nullptr;
    m_reportId = 0;
    setEnabled(false);
}

void KQRImageManagerWidget::setModel(int kind, int reportId)
{
    if (!document)
        return;
    // The report editor announces its row anew, also while the window is open: bound to the
    // same photos already, the window keeps what it shows and what the user selected.
    if (proxyModel && m_photoModel && reportId == m_reportId && kind >= 1 && kind <= 5 &&
        document->modelEntryPhoto(reportId, kind) == m_photoModel) {
        followLockState();
        return;
    }
    hintLabel->hide();
    clearGraphicsScene();
    // Valid kinds are 1 to 5, and valid report ids are above 0; anything else unbinds the window.
    if (reportId <= 0 || kind < 1 || kind > 5) {
        unbind();
        return;
    }
    KQRSqlTableModel *model = document->modelEntryPhoto(reportId, kind);
    if (!model) {
        unbind();
        return;
    }
    // Signals from the previous model are disconnected, so its focus and reselect signals no
    // longer reach this window.
    if (m_photoModel && m_photoModel != model)
        disconnect(m_photoModel, nullptr, this, nullptr);
    m_reportId = reportId;
    m_photoModel = model;
    // Edits stay in the model until a submit; slotScroll2Row, actionSave and closeEvent submit
    // them.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The new proxy is set on the table before the old one is deleted, so the table never points
    // at a deleted proxy.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    proxy->setDynamicSortFilter(true);
    proxy->sort(model->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
    tableViewImages->setModel(proxy);
    delete proxyModel;
    proxyModel = proxy;

    // A company column switches the layout. With it, caption, middle and company take 20, 40 and
    // 40 percent, and the date takes a fixed 70 pixels. Without it, caption, comment and date take
    // 30, 30 and 40 percent.
    const bool hasCompany = model->fieldIndex(QStringLiteral("company_id")) >= 0;
    // Kind 2 shows relation_id in the middle column; every other kind shows comment.
    const QString middle = kind == 2 ? QStringLiteral("relation_id") : QStringLiteral("comment");
    tableViewImages->setAllColumnsHidden();
    tableViewImages->setColumnHidden(QStringLiteral("caption"), false);
    tableViewImages->setColumnHidden(middle, false);
    tableViewImages->setColumnHidden(QStringLiteral("date"), false);
    if (hasCompany)
        tableViewImages->setColumnHidden(QStringLiteral("company_id"), false);
    using T = KQRTableView;
    if (hasCompany) {
        tableViewImages->setColumnWidth(QStringLiteral("caption"), T::COLUMNWIDTH_PERCENT, 20);
        tableViewImages->setColumnWidth(middle, T::COLUMNWIDTH_PERCENT, 40);
        tableViewImages->setColumnWidth(QStringLiteral("date"), T::COLUMNWIDTH_PIXEL, 70);
        tableViewImages->setColumnWidth(QStringLiteral("company_id"), T::COLUMNWIDTH_PERCENT, 40);
    } else {
        tableViewImages->setColumnWidth(QStringLiteral("caption"), T::COLUMNWIDTH_PERCENT, 30);
        tableViewImages->setColumnWidth(QStringLiteral("comment"), T::COLUMNWIDTH_PERCENT, 30);
        tableViewImages->setColumnWidth(QStringLiteral("date"), T::COLUMNWIDTH_PERCENT, 40);
    }
    // Following the report editor is no change of the document.
    setEnabled(true);
    // UniqueConnection keeps repeated setModel calls on the same model from stacking duplicate
    // connections.
    connect(tableViewImages->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &KQRImageManagerWidget::rowChanged, Qt::UniqueConnection);
    connect(model, qOverload<int, int>(&KQRSqlTableModel::setItemFocus), tableViewImages,
            &KQRTableView::slotSetItemFocus, Qt::UniqueConnection);
    connect(model, qOverload<int, int>(&KQRSqlTableModel::setItemFocus), this,
            &KQRImageManagerWidget::slotScroll2Row, Qt::UniqueConnection);
    connect(model, &KQRSqlTableModel::reselectRows, this, &KQRImageManagerWidget::slotReselectRows,
            Qt::UniqueConnection);
    // A drop reorders the rows: a change of the document.
    connect(model, &KQRSqlTableModel::reselectRows, this, &KQRImageManagerWidget::markModified,
            Qt::UniqueConnection);
    // The report may be finished while the window shows it.
    if (KQRSqlTableModel *all = document->modelEntryAll()) {
        connect(all, &QAbstractItemModel::dataChanged, this, &KQRImageManagerWidget::followLockState,
                Qt::UniqueConnection);
        connect(all, &QAbstractItemModel::modelReset, this, &KQRImageManagerWidget::followLockState,
                Qt::UniqueConnection);
    }
    followLockState();
    restore_current_sizes();
}

// False with no document, with no report bound, or when the report's row is not found in the
// all-reports model.
bool KQRImageManagerWidget::reportLocked() const
{
    if (!document || m_reportId <= 0)
        return false;
    KQRSqlTableModel *all = document->modelEntryAll();
    const int row = all ? all->rowById(m_reportId) : -1;
    return row >= 0 && KQRDocumentSchema::reportLocked(all, row);
}

void KQRImageManagerWidget::followLockState()
{
    // A finished report keeps its photos as they are, as the report editor keeps its tables:
    // no cell editors, no reordering, no adding, removing or drawing.
    const bool editable = !reportLocked();
    tableViewImages->setEditTriggers(editable ? EditTriggers : QAbstractItemView::NoEditTriggers);
    tableViewImages->setDragEnabled(editable);
    tableViewImages->setAcceptDrops(editable);
    tableViewImages->setDropIndicatorShown(editable);
    for (QToolButton *button :
         {toolButtonAddImages, toolButtonAddFolder, toolButtonRemoveImages, toolButtonRemoveAll})
        button->setEnabled(editable);
    // The drawing button also needs a loaded picture, which showImage and clearGraphicsScene keep
    // track of through preview and previewImageId.
    pushButtonStartPhotoEditor->setEnabled(editable && !preview.isNull() && previewImageId != -1);
}

void KQRImageManagerWidget::slotDocumentOpened(KQRDocument *doc)
{
    document = doc;
    unbind();
    lastImageId = 0;
    clearGraphicsScene();
    // Tells the next showEvent to move the deficiency column for the newly opened document.
    columnMovePending = true;
}

void KQRImageManagerWidget::slotDocumentClosed(KQRDocument *)
{
    clearGraphicsScene();
    unbind();
    document = nullptr;
    lastImageId = 0;
}

void KQRImageManagerWidget::showImage(int imageId)
{
    if (!document)
        return;
    // If the pixmap is null, nothing is drawn and the cleared state left by the caller stays as it
    // is.
    preview = document->getImagePixmap(imageId);
    if (preview.isNull())
        return;
    previewImageId = imageId;
    pushButtonStartPhotoEditor->setEnabled(!reportLocked());
    scene->addPixmap(preview);
    scene->setSceneRect(preview.rect());
    // Fits the whole picture into the view, keeping its proportions.
    graphicsViewImage->fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
}

void KQRImageManagerWidget::rowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (!current.isValid() || !m_photoModel)
        return;
    // The index may come from the proxy or from the source model; an index from any other model is
    // ignored.
    QModelIndex index = current;
    if (index.model() == proxyModel)
        index = proxyModel->mapToSource(index);
    else if (index.model() != m_photoModel)
        return;
    hintLabel->hide();
    const int imageId =
        m_photoModel->data(index.row(), QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    // A picture that is already shown is not loaded again.
    if (imageId != lastImageId) {
        clearGraphicsScene();
        lastImageId = imageId;
        showImage(imageId);
    }
}

void KQRImageManagerWidget::on_tableViewImages_clicked(const QModelIndex &index)
{
    if (!index.isValid() || !m_photoModel || !proxyModel)
        return;
    hintLabel->hide();
    const QModelIndex source = index.model() == proxyModel ? proxyModel->mapToSource(index) : index;
    const int imageId =
        m_photoModel->data(source.row(), QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    if (imageId == lastImageId)
        return;
    clearGraphicsScene();
    lastImageId = imageId;
    showImage(imageId);
}

// The second argument is ignored. Pending edits are submitted, the row is centred in the view, and
// the scene is left empty until a picture is loaded.
void KQRImageManagerWidget::slotScroll2Row(int row, int)
{
    tableViewImages->set_current_row(row);
    const QModelIndex index = tableViewImages->currentIndex();
    if (m_photoModel)
        m_photoModel->submitAll();
    tableViewImages->scrollTo(index, QAbstractItemView::PositionAtCenter);
    clearGraphicsScene();
}

void KQRImageManagerWidget::slotReselectRows(int first, int count)
{
    QItemSelectionModel *selection = tableViewImages->selectionModel();
    if (!selection || !m_photoModel)
        return;
    // Selects count rows of the view's model starting at first; for example, first 2 and count 3
    // select rows 2, 3 and 4. The picture of row first is then shown.
    for (int row = first; row < first + count; ++row)
        selection->select(tableViewImages->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    hintLabel->hide();
    const int imageId = m_photoModel->data(first, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    lastImageId = imageId;
    clearGraphicsScene();
    showImage(imageId);
}

void KQRImageManagerWidget::markModified()
{
    doc_modified = true;
}

// Resets the preview state and disables the drawing button until showImage loads a picture again.
void KQRImageManagerWidget::clearGraphicsScene()
{
    hintLabel->hide();
    scene->clear();
    preview = QPixmap();
    previewImageId = -1;
    pushButtonStartPhotoEditor->setEnabled(false);
}

void KQRImageManagerWidget::actionSave()
{
    if (!document || !m_photoModel || !proxyModel || m_reportId == 0)
        return;
    // lastImageId is reset so the next click loads a picture even if it is the same one.
    lastImageId = 0;
    clearGraphicsScene();
    // Dirtiness is checked before submitting, because a successful submit clears it.
    if (m_photoModel->isDirty())
        doc_modified = true;
    // The window is closing: an edit the working copy refused must not go unnoticed.
    m_photoModel->submitAllReported();
    // Restores the order by "pos"; a QSqlTableModel sort takes effect at its next select.
    m_photoModel->setSort(m_photoModel->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
}

void KQRImageManagerWidget::storeGeometry()
{
    // Maximized and full-screen states are cleared before saving, so the stored geometry does not
    // reopen the window in that state.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    QSettings().setValue(GeometryKey + QString::number(m_kind), saveGeometry());
}

void KQRImageManagerWidget::on_pushButtonOk_clicked()
{
    storeGeometry();
    sizes_to_settings();
    accept();
}

// Escape and every other reject path store the geometry as well.
void KQRImageManagerWidget::reject()
{
    storeGeometry();
    QDialog::reject();
}

// Closing by the title bar is noted as a document change when edits are pending, and those edits
// are submitted.
void KQRImageManagerWidget::closeEvent(QCloseEvent *event)
{
    storeGeometry();
    if (m_photoModel) {
        if (m_photoModel->isDirty())
            doc_modified = true;
        m_photoModel->submitAllReported();
    }
    event->accept();
}

void KQRImageManagerWidget::on_pushButtonEinstellungen_clicked()
{
    KQRFotoConfigDialog dialog(this);
    dialog.exec();
}

void KQRImageManagerWidget::on_pushButtonSketchSize_clicked()
{
    KQRSketchSizeDialog dialog(this);
    dialog.exec();
}

void KQRImageManagerWidget::keyPressEvent(QKeyEvent *event)
{
    // Delete does the same as the "Bilder entfernen" button; every other key goes to QDialog.
    if (event->key() == Qt::Key_Delete) {
        on_toolButtonRemoveImages_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KQRImageManagerWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu appears when no picture is shown or when the report is locked.
    if (preview.isNull() || reportLocked())
        return;
    QMenu menu(this);
    menu.addAction(tr("Bild um 90° nach links drehen"), this, &KQRImageManagerWidget::slot_rotateImageLeft);
    menu.addAction(tr("Bild um 90° nach rechts drehen"), this, &KQRImageManagerWidget::slot_rotateImageRight);
    menu.addAction(tr("Bild um 180° drehen"), this, &KQRImageManagerWidget::slot_flipImage);
    menu.exec(event->globalPos());
    event->accept();
}

void KQRImageManagerWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    resizeTable();
}

void KQRImageManagerWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    sizes_from_settings();
    clearGraphicsScene();
    // selectedRow is -1 when no row was requested for this showing.
    if (selectedRow == -1) {
        // No photo is selected, whatever the table followed while the window was hidden (the
        // report list's row changes reach every table); the focus the dialog then gives the
        // table makes no row current either.
        if (QItemSelectionModel *selection = tableViewImages->selectionModel()) {
            selection->clear();
            tableViewImages->setCurrentIndex(QModelIndex());
        }
        showHint();
        lastImageId = 0;
    } else {
        hintLabel->hide();
        // The row is scrolled to, selected, shown and focused in that order. selectedRow is then
        // reset, so the next showing does not reuse it.
        slotScroll2Row(selectedRow, 1);
        slotReselectRows(selectedRow, 1);
        tableViewImages->slotSetItemFocus(selectedRow, 1);
        selectedRow = -1;
    }
    // Only kind 2 has the deficiency column to move, and only when a document was opened since the
    // column was last moved.
    if (m_kind == 2 && columnMovePending)
        moveDeficiencyColumn();
    // The table is resized last, once its columns are set.
    resizeTable();
}
