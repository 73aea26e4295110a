#pragma once

#include "document/kqrdocument.h"
#include "photos/picturefiles.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <functional>

#include "document/kqrsqltablemodel.h"
class KQRTableView;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QToolButton;

// The photos of one kind that belong to one report: a table of the rows, a preview of the
// current row's picture, and the commands to add, remove and turn pictures.
class KQRImageManagerWidget : public QDialog
{
    Q_OBJECT
public:
    static const QString ImageManagerColumnsKey;     // "image_manager/colums"
    static const QString ImageManagerRowsKey;        // "image_manager/rows"
    static const QString ImageManagerColumnsDfcyKey; // "image_manager/columsDfcy"
    static const QString ImageManagerRowsDfcyKey;    // "image_manager/rowsDfcy"
    static const QString GeometryKey;                // "Geometries/ImageManager"

    explicit KQRImageManagerWidget(int kind, QWidget *parent = nullptr);
    ~KQRImageManagerWidget() override;

    int kind() const { return m_kind; }
    int reportId() const { return m_reportId; }
    KQRSqlTableModel *photoModel() const { return m_photoModel; }
    KQRTableView *table() const { return tableViewImages; }
    QLabel *hint() const { return hintLabel; }
    const QPixmap &previewPixmap() const { return preview; }
    int previewImage() const { return previewImageId; }
    QPushButton *editorButton() const { return pushButtonStartPhotoEditor; }

    void setSelectedRow(int row) { selectedRow = row; }
    // Whether the bound report is finished: its photos are shown, never changed.
    bool reportLocked() const;
    void showHint();
    // Rows of the table, sorted and distinct, that have a selected cell.
    QList<int> selectedRows() const;

    // The work behind the buttons, without their file choosers and questions.
    // Adds the files as photos; the number of rows added. One warning names what was left
    // out and why.
    int importFiles(const QStringList &paths);
    int importFolder(const QString &folder);
    int importPictures(const QList<PictureFile> &files, const QStringList &otherFiles);
    // The picture files of a folder, by character code, and the other files in it.
    static PictureFiles::Listing folderPictures(const QString &folder);
    // What an import left out, by reason; the text of its warning (empty: nothing).
    struct ImportReport {
        QStringList unreadable; // names of files that are no readable pictures
        QStringList refused;    // the reasons, each naming its file, for pictures too costly to read
        QStringList notStored;  // names of pictures the document could not take
        QString storeFailure;   // why, in the system's words where it has them
        QStringList otherFiles; // names of a folder's files that are no pictures
        QString text() const;
    };
    // Runs after each file of an import was read and before it is looked at again; tests
    // change the file there as a writer still at work would.
    static std::function<void(const QString &path)> afterReading;
    // Removes the rows in one transaction; false (nothing changed) when it was refused.
    bool removeRows(const QList<int> &rows);
    bool rotatePreview(int degrees);

    QList<int> columnWidthList() const { return m_kind == 2 ? columnWidthsDfcy : columnWidths; }

    // Export of the selected photos (kqrimagemanagerwidget_export.cpp).
    // The export file name of the photo in row, without folder and extension.
    QString createDefaultFilename4ImageExport(const QString &documentPath, int row) const;
    // The path a single photo is saved to: the chosen filter's extension appended when the name
    // lacks it; empty when that name exists and the user does not replace it.
    QString checkFilepath4ImageExport(const QString &selectedFilter, const QString &fileName);
    static void saveImageExportPathToSettings(const QString &folder);
    static QString readImageExportPathFromSettings(const QString &defaultFolder);

public slots:
    void slot_entryWidget_currentRowChanged(int row);
    void setModel(int kind, int reportId);
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);
    void rowChanged(const QModelIndex &current, const QModelIndex &previous);
    void slotScroll2Row(int row, int column);
    void slotReselectRows(int first, int count);
    void clearGraphicsScene();
    void actionSave();

    void saveResizedSizes(int logicalIndex, int oldSize, int newSize);
    void save_current_sizes();
    void restore_current_sizes();
    void sizes_from_settings();
    void sizes_to_settings();
    void resizeTable();

    void on_tableViewImages_clicked(const QModelIndex &index);
    void on_pushButtonOk_clicked();
    void on_pushButtonEinstellungen_clicked();
    void on_pushButtonSketchSize_clicked();
    void on_pushButtonStartPhotoEditor_clicked();
    void on_toolButtonAddImages_clicked();
    void on_toolButtonAddFolder_clicked();
    void on_toolButtonRemoveImages_clicked();
    void on_toolButtonRemoveAll_clicked();
    void slot_rotateImageLeft() { rotatePreview(270); }
    void slot_rotateImageRight() { rotatePreview(90); }
    void slot_flipImage() { rotatePreview(180); }
    void on_toolButtonExportImages_clicked();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void markModified();
    void followLockState();

private:
    void buildForm();
    void unbind();
    void showImage(int imageId);
    void moveDeficiencyColumn();
    void storeGeometry();
    void exportSinglePhoto(int row);
    void exportPhotos(const QList<int> &rows);
    bool storePhoto(const KQRDocument::PreparedImage &image, const QDate &date, const QString &title,
                    QString *failure);
    QList<int> &columnList() { return m_kind == 2 ? columnWidthsDfcy : columnWidths; }
    QList<int> &rowList() { return m_kind == 2 ? rowHeightsDfcy : rowHeights; }

    int m_kind;
    QPointer<KQRDocument> document;
    QPointer<KQRSqlTableModel> m_photoModel;
    QSortFilterProxyModel *proxyModel = nullptr;
    int m_reportId = 0;
    QPixmap preview;
    int previewImageId = -1;
    int lastImageId = 0;
    int selectedRow = -1;
    bool columnMovePending = true;
    QList<int> columnWidths, rowHeights, columnWidthsDfcy, rowHeightsDfcy;

    KQRTableView *tableViewImages = nullptr;
    QGraphicsView *graphicsViewImage = nullptr;
    QGraphicsScene *scene = nullptr;
    QLabel *hintLabel = nullptr;
    QToolButton *toolButtonAddImages = nullptr;
    QToolButton *toolButtonAddFolder = nullptr;
    QToolButton *toolButtonRemoveImages = nullptr;
    QToolButton *toolButtonRemoveAll = nullptr;
    QToolButton *toolButtonExportImages = nullptr;
    QPushButton *pushButtonStartPhotoEditor = nullptr;
    QPushButton *pushButtonEinstellungen = nullptr;
    QPushButton *pushButtonSketchSize = nullptr;
    QPushButton *pushButtonOk = nullptr;
};
