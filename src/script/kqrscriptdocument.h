#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QScriptable>
#include <QVariant>

class KQRDocument;
class KQRSqlTableModel;
class QScriptEngine;

class KQRScriptSqlTableModel : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    KQRScriptSqlTableModel(KQRSqlTableModel *model, QObject *parent) : QObject(parent), model(model) {}
    // How a stored value reaches scripts.
    static QScriptValue toScript(QScriptEngine *engine, const QVariant &value);
    // Whether a text from a script reads as a value of the column's type: a number that does
    // not fit, or a date like 9999-99-99, is refused instead of stored as empty.
    static bool fitsColumn(const QVariant &value, QVariant::Type type);

    Q_INVOKABLE int rowCount();
    Q_INVOKABLE int rowById(int id);
    Q_INVOKABLE int fieldIndex(const QString &column);
    Q_INVOKABLE QScriptValue data(int row, const QString &column);
    Q_INVOKABLE bool setData(int row, const QString &column, const QVariant &value);
    Q_INVOKABLE QScriptValue dataById(int id, const QString &column);
    Q_INVOKABLE bool setDataById(int id, const QString &column, const QVariant &value);
    Q_INVOKABLE bool submitAll();
    Q_INVOKABLE bool revertAll();

private:
    KQRSqlTableModel *model;
};

class KQRScriptDocument : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit KQRScriptDocument(KQRDocument *document) : doc(document) {}
    // A run that ends (or fails) with transactions it began still open rolls them back.
    ~KQRScriptDocument() override;
    static void setupScriptEngine(KQRDocument *document, QScriptEngine *engine);

    Q_INVOKABLE QObject *modelMeta();
    Q_INVOKABLE QObject *modelKqr();
    Q_INVOKABLE QObject *modelCompany1();
    Q_INVOKABLE int appendCompany1();
    Q_INVOKABLE QObject *modelCompany2();
    Q_INVOKABLE int appendCompany2();
    Q_INVOKABLE QObject *modelEntryAll();
    Q_INVOKABLE int appendEntry();
#define WL_ENTRY_MODEL(Name)                                                                                 \
    Q_INVOKABLE QObject *modelEntry##Name(int entryId);                                                      \
    Q_INVOKABLE int appendEntry##Name(int entryId);
    WL_ENTRY_MODEL(Attendee)
    WL_ENTRY_MODEL(Workforce)
    Q_INVOKABLE QObject *modelEntryTimeRecording(int entryId);
    Q_INVOKABLE int appendEntryTimeRecording(int entryId, int workforceId);
    WL_ENTRY_MODEL(Delay)
    WL_ENTRY_MODEL(Obstruction)
    WL_ENTRY_MODEL(Dfcy)
    WL_ENTRY_MODEL(Acceptance)
#define WL_PHOTO_MODEL(N)                                                                                    \
    Q_INVOKABLE QObject *modelEntryPhoto##N(int entryId);                                                    \
    Q_INVOKABLE int appendEntryPhoto##N(int entryId, const QString &caption, int imageId);
    WL_PHOTO_MODEL(1)
    WL_PHOTO_MODEL(2)
    WL_PHOTO_MODEL(3)
    WL_PHOTO_MODEL(4)
    WL_PHOTO_MODEL(5)
    WL_ENTRY_MODEL(Directive)
    WL_ENTRY_MODEL(Auxiliaryservice)
    WL_ENTRY_MODEL(Constructionmeasure)
    WL_ENTRY_MODEL(Constructionmaterial)
    WL_ENTRY_MODEL(Scheduleddelivery)
    WL_ENTRY_MODEL(TelephoneNotice)
    WL_ENTRY_MODEL(Concern)
    WL_ENTRY_MODEL(Equipment)
#undef WL_ENTRY_MODEL
#undef WL_PHOTO_MODEL

    Q_INVOKABLE int createImage(const QString &path);
    Q_INVOKABLE bool deleteImage(int id);
    Q_INVOKABLE QScriptValue getImageMetadata(int id);
    Q_INVOKABLE QString getImagePath(int id);
    Q_INVOKABLE QString getImageThumbnailPath(int id);
    Q_INVOKABLE QString getImagePath4Upload(int id);
    Q_INVOKABLE QString getImageThumbnailPath4Upload(int id);
    Q_INVOKABLE QString getPhotoAlbumDir();
    Q_INVOKABLE QString getPhotoAlbumFileName();
    Q_INVOKABLE QString getPhotoAlbumFileSuffix();
    Q_INVOKABLE int getPhotoAlbumPhotosPerPage();
    Q_INVOKABLE void setPhotoAlbumPageCnt(int count);
    Q_INVOKABLE int checkPhotoAlbumEntryId(int id);
    // Also remembered as the album's first page: upload layouts write it last.
    Q_INVOKABLE QString getFreeTempFile(const QString &suffix);
    // Transactions of the script: nested, each begin closed by an end (commit) or a rollback;
    // an end or rollback without a begin of this script does nothing.
    Q_INVOKABLE void beginTransaction();
    Q_INVOKABLE bool endTransaction();
    Q_INVOKABLE void rollbackTransaction();
    Q_INVOKABLE QString getTranslation(int which);
    Q_INVOKABLE QString number2Locale(double value);

private:
    QObject *wrap(KQRSqlTableModel *model);
    // After a rollback the models the script used show the stored rows again.
    void reloadTouchedModels();
    KQRDocument *doc;
    int openTransactions = 0;
    QHash<KQRSqlTableModel *, QPointer<KQRSqlTableModel>> touchedModels;
};
