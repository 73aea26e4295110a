/*
 * Edits one of the project's two logos, chosen by logoIndex, on the database connection named by
 * ConnectionName. The constructor reads that logo's image row and alignment from kqr into image,
 * imageId and align. Insert and remove change only these members and remember the replaced row in
 * oldImageId. Nothing reaches the database until accept, which in one transaction inserts a row
 * for a new picture, points kqr's columns at it, and deletes the old row when no logo still uses
 * it. display_image redraws from image and align on every resize.
 */
#include "printing/cwkprojectlogopanel.h"

#include "document/documenthost.h"
#include "document/images/imagebytes.h"
#include "document/images/kqrimagecodec.h"
#include "document/images/kqrimageloader.h"
#include "document/kqrdocument.h"
#include "document/sqlerrorreport.h"
#include "platform/prompter.h"
#include "printing/cwkconfig.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

const QString CWkProjectLogoPanel::ConnectionName = QStringLiteral("WKBDOC");
const QString CWkProjectLogoPanel::ImageSizeSettingsKey = QStringLiteral("foto/imagesize");

namespace
{
const char *const ClassName = "CWkProjectLogoPanel";

void report(const QSqlQuery &query, const char *function, int line)
{
    SqlErrorReport::show(query.lastError(), QString::fromLatin1(ClassName), QString::fromLatin1(function),
                         line);
}
} // namespace

CWkProjectLogoPanel::CWkProjectLogoPanel(int logoIndex_, QWidget *parent)
    : QWidget(parent), logoIndex(logoIndex_)
{
    setObjectName(logoIndex == 0 ? QStringLiteral("logoPanel1") : QStringLiteral("logoPanel2"));
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    insertButton = new QPushButton(tr("Neues Logo einfügen"), this);
    insertButton->setObjectName(QStringLiteral("insertButton"));
    removeButton = new QPushButton(tr("Aktuelles Logo entfernen"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    leftButton = new QRadioButton(tr("Links"), this);
    leftButton->setObjectName(QStringLiteral("leftButton"));
    centreButton = new QRadioButton(tr("Zentriert"), this);
    centreButton->setObjectName(QStringLiteral("centreButton"));
    rightButton = new QRadioButton(tr("Rechts"), this);
    rightButton->setObjectName(QStringLiteral("rightButton"));
    insertButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);

    // The scroll area's window brush is white, so the logo is shown on a white background.
    QPalette palette = scrollArea->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    scrollArea->setPalette(palette);
    scrollArea->setBackgroundRole(QPalette::Window);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrollArea);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(insertButton);
    buttons->addWidget(removeButton);
    layout->addLayout(buttons);
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(new QLabel(tr("Ausrichtung:"), this));
    alignRow->addStretch();
    alignRow->addWidget(leftButton);
    alignRow->addStretch();
    alignRow->addWidget(centreButton);
    alignRow->addStretch();
    alignRow->addWidget(rightButton);
    alignRow->addStretch();
    layout->addLayout(alignRow);

    // Any index other than 0 reads the second logo.
    if (logoIndex == 0)
        read_1_image();
    else
        read_2_image();
    // Selects the radio button before the first resize shows the picture.
    display_image();

    connect(insertButton, &QPushButton::clicked, this, &CWkProjectLogoPanel::append_clicked);
    connect(removeButton, &QPushButton::clicked, this, &CWkProjectLogoPanel::delete_clicked);
    // Showing the picture again on a resize selects the button of align: keep the user's choice there.
    for (QRadioButton *button : {leftButton, centreButton, rightButton}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                align = alignment();
        });
    }
}

QString CWkProjectLogoPanel::imageColumn() const
{
    return logoIndex == 0 ? QStringLiteral("logo_image_id") : QStringLiteral("logo2_image_id");
}

QString CWkProjectLogoPanel::alignColumn() const
{
    return logoIndex == 0 ? QStringLiteral("logo_align") : QStringLiteral("logo2_align");
}

int CWkProjectLogoPanel::alignment() const
{
    // Returns 1 for left, 2 for centre and 3 for right; with no button checked the result is 1.
    if (centreButton->isChecked())
        return 2;
    if (rightButton->isChecked())
        return 3;
    return 1;
}

bool CWkProjectLogoPanel::read_1_image()
{
    return readLogo(QStringLiteral("read_1_image"));
}

bool CWkProjectLogoPanel::read_2_image()
{
    return readLogo(QStringLiteral("read_2_image"));
}

bool CWkProjectLogoPanel::readLogo(const QString &functionName)
{
    QSqlQuery query(QSqlDatabase::database(ConnectionName));
    // Column names come from the program's own list.
    if (query.exec(QStringLiteral("SELECT %1,%2 FROM kqr").arg(imageColumn(), alignColumn())) && query.next())
        return read_image(query.value(0).toInt(), query.value(1).toInt());
    // This is reached when the query fails or kqr has no row.
    SqlErrorReport::show(query.lastError(), QString::fromLatin1(ClassName), functionName, __LINE__);
    return false;
}

// When the id has no row or its bytes decode to a null picture, imageId, align and image are left
// as they were, and the alignment that was read is dropped.
bool CWkProjectLogoPanel::read_image(int imageId_, int align_)
{
    QSqlQuery query(QSqlDatabase::database(ConnectionName));
    query.prepare(QStringLiteral("SELECT image FROM image WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), imageId_);
    if (query.exec() && query.next()) {
        const QImage picture = ImageBytes::decode(query.value(0).toByteArray());
        if (!picture.isNull()) {
            imageId = imageId_;
            align = align_;
            image = picture;
            return true;
        }
    }
    // This is reached for a missing row or undecodable bytes too, not only for a failed query.
    report(query, "read_image", __LINE__);
    return false;
}

void CWkProjectLogoPanel::display_image()
{
    scrollArea->setUpdatesEnabled(false);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("logoLabel"));
    if (!image.isNull()) {
        QImage copy = image;
        // 20 pixels of room are kept on each axis. An area under 20 pixels on a side gives a
        // negative, invalid box, and the picture is then shown at its own size.
        const QSize box(scrollArea->width() - 20, scrollArea->height() - 20);
        // The picture is only ever shrunk; one smaller than the box keeps its pixels.
        if (box.isValid() && (copy.width() > box.width() || copy.height() > box.height()))
            copy = copy.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(QPixmap::fromImage(copy));
    }
    scrollArea->setWidget(label);
    scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Any align other than 2 or 3, 0 included, selects Left. Checking a button that was not
    // checked fires the toggled handler, which sets align to alignment() again.
    if (align == 3)
        rightButton->setChecked(true);
    else if (align == 2)
        centreButton->setChecked(true);
    else
        leftButton->setChecked(true);
    scrollArea->setUpdatesEnabled(true);
}

void CWkProjectLogoPanel::resizeEvent(QResizeEvent *event)
{
    // Updates are off across the base resize and the redisplay, so the replaced label paints once.
    setUpdatesEnabled(false);
    QWidget::resizeEvent(event);
    display_image();
    setUpdatesEnabled(true);
}

void CWkProjectLogoPanel::append_clicked()
{
    CWkConfig *config = CWkConfig::self();
    const QString fileName = Prompter::instance()->getOpenFileName(
        this, tr("Logo auswählen"), QDir::toNativeSeparators(config->logoDirectory),
        tr("Bilder (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
    if (fileName.isEmpty())
        return;
    // The chosen file's folder is kept in the configuration object even when the picture is then
    // refused.
    config->logoDirectory = QFileInfo(fileName).absolutePath();

    QString refusal;
    // The picture is loaded with the configured image size limit; when it comes back null, refusal
    // is the text of the warning.
    const QImage picture = KQRImageLoader::load(fileName, KQRImageCodec::imageSizeLimit(), &refusal);
    if (picture.isNull()) {
        Prompter::warning(this, tr("Logo auswählen"), refusal);
        return;
    }
    // The picture read from the document is replaced: its row goes when the panel is stored.
    if (imageId != 0)
        oldImageId = imageId;
    image = picture;
    // Zero marks a picture with no row yet, which accept will insert. A second insert leaves
    // oldImageId alone, because imageId is already 0 by then.
    imageId = 0;
    align = resetAlign();
    display_image();
}

void CWkProjectLogoPanel::delete_clicked()
{
    // There is nothing to remove when no picture is shown.
    if (image.isNull())
        return;
    image = QImage();
    if (imageId != 0)
        oldImageId = imageId;
    imageId = 0;
    align = resetAlign();
    display_image();
}

QImage CWkProjectLogoPanel::flattenedOnWhite(const QImage &picture)
{
    return KQRImageCodec::flattened(picture);
}

QByteArray CWkProjectLogoPanel::jpegBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is flattened by KQRImageCodec and encoded at JpegQuality; a failed save gives an
    // empty array, which append_new_image treats as failure.
    if (!flattenedOnWhite(picture).save(&buffer, "JPEG", JpegQuality))
        return QByteArray();
    return bytes;
}

int CWkProjectLogoPanel::append_new_image(const QImage &picture) const
{
    // 0 means no row, both for a null picture and for every failure below.
    if (picture.isNull())
        return 0;
    const int limit = KQRImageCodec::imageSizeLimit();
    QImage stored = picture;
    // A picture wider or taller than the limit is shrunk into a square of that side: 4000x3000
    // with a limit of 2000 becomes 2000x1500.
    if (stored.width() > limit || stored.height() > limit)
        stored = stored.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The thumbnail is scaled from the original picture into a ThumbnailSize square, so a picture
    // smaller than that square is enlarged.
    const QImage thumbnail =
        picture.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QByteArray imageBytes = jpegBytes(stored);
    const QByteArray thumbnailBytes = jpegBytes(thumbnail);
    if (imageBytes.isEmpty() || thumbnailBytes.isEmpty()) {
        Prompter::critical(nullptr, QString(), tr("Das Bild konnte nicht als JPEG gespeichert werden."));
        return 0;
    }

    QSqlQuery query(QSqlDatabase::database(ConnectionName));
    query.prepare(QStringLiteral(
        "INSERT INTO image ( image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
        "thumbnail_width, thumbnail_height) VALUES ( :image, :image_ct, :image_width, :image_height, "
        ":thumbnail, :thumbnail_ct, :thumbnail_width, :thumbnail_height )"));
    query.bindValue(QStringLiteral(":image"), imageBytes);
    query.bindValue(QStringLiteral(":image_ct"), QStringLiteral("image/jpeg"));
    query.bindValue(QStringLiteral(":image_width"), stored.width());
    query.bindValue(QStringLiteral(":image_height"), stored.height());
    query.bindValue(QStringLiteral(":thumbnail"), thumbnailBytes);
    query.bindValue(QStringLiteral(":thumbnail_ct"), QStringLiteral("image/jpeg"));
    query.bindValue(QStringLiteral(":thumbnail_width"), thumbnail.width());
    query.bindValue(QStringLiteral(":thumbnail_height"), thumbnail.height());
    if (!query.exec()) {
        report(query, "append_new_image", __LINE__);
        return 0;
    }
    // A driver without lastInsertId support gives an invalid QVariant, whose toInt is 0, which
    // accept treats as failure.
    return query.lastInsertId().toInt();
}

bool CWkProjectLogoPanel::delete_old_image(int imageId_) const
{
    // 0 means there is no replaced row, which counts as success.
    if (imageId_ == 0)
        return true;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName);
    // A row one of the project's logos still shows stays.
    QSqlQuery used(db);
    // accept runs this after update_kqr, so the columns just written decide the count: a row this
    // panel dropped but the other logo still shows is kept.
    used.prepare(QStringLiteral("SELECT COUNT(*) FROM kqr WHERE logo_image_id=:id1 OR logo2_image_id=:id2"));
    used.bindValue(QStringLiteral(":id1"), imageId_);
    used.bindValue(QStringLiteral(":id2"), imageId_);
    if (!used.exec() || !used.next()) {
        report(used, "delete_old_image", __LINE__);
        return false;
    }
    if (used.value(0).toInt() > 0)
        return true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM image WHERE id=:image_id"));
    query.bindValue(QStringLiteral(":image_id"), imageId_);
    if (!query.exec()) {
        report(query, "delete_old_image", __LINE__);
        return false;
    }
    return true;
}

bool CWkProjectLogoPanel::update_kqr(int imageId_, int align_) const
{
    QSqlQuery query(QSqlDatabase::database(ConnectionName));
    // There is no WHERE clause, so every kqr row gets these values.
    query.prepare(QStringLiteral("UPDATE kqr SET %1=:image_id,%2=:align").arg(imageColumn(), alignColumn()));
    query.bindValue(QStringLiteral(":image_id"), imageId_);
    query.bindValue(QStringLiteral(":align"), align_);
    if (!query.exec()) {
        report(query, "update_kqr", __LINE__);
        return false;
    }
    return true;
}

namespace
{
// One transaction on the document connection: nested inside the open document's own
// transactions when there is a document object, else a plain one.
class LogoTransaction
{
public:
    LogoTransaction()
        : m_doc(KQRDocument::theDocument && KQRDocument::theDocument->isStateValid()
                    ? KQRDocument::theDocument
                    : nullptr)
    {
        QSqlDatabase db = QSqlDatabase::database(CWkProjectLogoPanel::ConnectionName);
        m_open = m_doc ? m_doc->beginTransaction() : db.transaction();
        // When beginning through the document fails, its rollback is called at once, and isOpen
        // stays false.
        if (!m_open && m_doc)
            m_doc->rollbackTransaction();
    }
    // A transaction not committed when the object leaves scope is rolled back, which is how each
    // early return in accept undoes its steps.
    ~LogoTransaction()
    {
        if (m_open)
            rollback();
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        // The flag is cleared before committing, so the destructor does nothing after a commit,
        // whether it succeeded or not.
        m_open = false;
        return m_doc ? m_doc->endTransaction()
                     : QSqlDatabase::database(CWkProjectLogoPanel::ConnectionName).commit();
    }
    void rollback()
    {
        m_open = false;
        if (m_doc)
            m_doc->rollbackTransaction();
        else
            QSqlDatabase::database(CWkProjectLogoPanel::ConnectionName).rollback();
    }

private:
    KQRDocument *m_doc;
    bool m_open = false;
};
} // namespace

bool CWkProjectLogoPanel::accept()
{
    // Reports the connection's last error, or a generic transaction error when the connection
    // reports none.
    const auto fail = [](int line) {
        QSqlError error = QSqlDatabase::database(ConnectionName).lastError();
        if (!error.isValid() || error.type() == QSqlError::NoError)
            error = QSqlError(tr("Die Änderung konnte nicht gespeichert werden."), QString(),
                              QSqlError::TransactionError);
        SqlErrorReport::show(error, QString::fromLatin1(ClassName), QStringLiteral("accept"), line);
    };
    LogoTransaction transaction;
    if (!transaction.isOpen()) {
        fail(__LINE__);
        return false;
    }
    const bool hasPicture = !image.isNull();
    // The picture read from the document keeps its row: storing it again would grow the
    // file and re-encode the JPEG at every OK.
    int id = 0;
    if (hasPicture)
        id = imageId != 0 ? imageId : append_new_image(image);
    const int storedAlign = hasPicture ? alignment() : 0;
    // The order matters: kqr is pointed at the new row before the old row's use is counted, so
    // delete_old_image sees the updated columns.
    if ((hasPicture && id == 0) || !update_kqr(id, storedAlign) || !delete_old_image(oldImageId))
        return false; // rolled back; the failing step has told the user
    if (!transaction.commit()) {
        fail(__LINE__);
        return false;
    }
    // The members follow the database only after the commit. After a failure oldImageId stays set,
    // so a later OK tries the deletion again.
    imageId = id;
    align = storedAlign;
    oldImageId = 0;
    doc_modified = true;
    return true;
}
