#pragma once

#include "document/lifecycle/fileidentity.h"
#include "document/lifecycle/workbehind.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/models/reportindexes.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QPixmap;

class KQRSqlTableModel;
class KQRAllEntryTableModel;
struct PreparedOpen;
class WholenessCheck;
class WorkingCopyFill;
class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

// The open document: the connection "WKBDOC" to its working copy, paths, state flags, every
// table model and the record operations. Exactly one exists per run; a document, possibly new
// and untitled, is always open in it.
class KQRDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool state_valid READ isStateValid)
    Q_PROPERTY(bool state_new READ isStateNew)
    Q_PROPERTY(bool state_modified READ isStateModified)
    Q_PROPERTY(QString filepath READ getFilepath)
    Q_PROPERTY(QString filepath_working_copy READ getFilepathWorkingCopy)

public:
    using TablesInfo = QHash<QString, QHash<QString, QString>>;

    static const QString ConnectionName; // "WKBDOC"
    // The connection of the open document; an empty connection while none is open.
    static QSqlDatabase db;
    // The last document object constructed.
    static KQRDocument *theDocument;
    static QSqlDatabase *database() { return &db; }
    // Drops the connection before the application object goes away (registered as a Qt post
    // routine, so it also runs in tests).
    static void releaseDatabase();

    explicit KQRDocument(QObject *parent = nullptr);
    ~KQRDocument() override;

    // --- File lifecycle. Defined in kqrdocument_create.cpp, kqrdocument_open.cpp,
    // kqrdocument_save.cpp and kqrdocument_close.cpp.
    bool createDocument();
    int openDocument(const QString &path); // 0 ok, non-zero failure
    // The open in two steps, so a file is checked (and a working copy left by a crash settled
    // with the user) before the open document is given up. prepareOpen may run while another
    // document is open and changes nothing of it; when it returns null, *result says why
    // (1 refused or cancelled, 2 failed) and the reason has been shown. finishOpen makes the
    // prepared file the open document; no document may be open then.
    std::unique_ptr<PreparedOpen> prepareOpen(const QString &path, int *result);
    int finishOpen(std::unique_ptr<PreparedOpen> prepared);
    int saveDocument(const QString &target = QString()); // 0 saved, 1 refused or cancelled, 2 failed
    // The last successful save kept the connection and every model as they were (no
    // documentClosed/documentOpened): what the window shows is still bound to them.
    bool savedWithoutReopening() const { return kept_models_on_save; }
    bool closeDocument();
    void saveSettings();
    // What a save leaves to be done behind the window (the settings backup, the removal of the
    // oldest backup, the saved file's digest) is done when this returns; the next save, the close and the end
    // wait too.
    void finishWorkBehindSave() { work_behind_save.wait(); }
    // The program's own sample project ("../Projects/Musterprojekt.wl2" beside the program);
    // only there does the sample marker make a document unsaveable. Tests may point it elsewhere.
    static QString sampleProjectPath();
    static void setSampleProjectPath(const QString &path);

    // --- The document file as the working copy last held it (kqrdocument_filestate.cpp), so
    // what was learnt about the file's content can be kept beside the program: its size,
    // modification time and inode right after the open copied it or a save wrote it, and how
    // many rows the connection has written since. False when the working copy never held just
    // the file's rows since the open (work recovered from a crash, a format upgraded).
    bool workingCopyFileState(FileIdentity *state, qint64 *rowsWrittenSince) const;

    // --- Connection (kqrdocument_connection.cpp).
    // Opens "WKBDOC" on the file and runs "PRAGMA locking_mode = EXCLUSIVE" first. Nothing else:
    // no models, no state. For creating a document, which runs the schema before the models.
    bool openConnection(const QString &workingCopyPath);
    // openConnection, then createModels; sets filepath_working_copy and state_valid. Used by
    // the open and by tests that work on a prepared working copy. False when a document is
    // already open or the file cannot be opened.
    bool attachConnection(const QString &workingCopyPath);
    // Destroys the models, rolls back an unfinished transaction, closes and removes "WKBDOC"
    // and clears state_valid. Files are left alone.
    void detachConnection();
    // The built-in schema on the document connection, inside a nested transaction that is
    // rolled back when a statement fails; the database's error text goes to *error.
    bool runSchema(QString *error = nullptr);

    // --- State (kqrdocument.cpp).
    bool isStateValid() const { return state_valid; }
    bool isStateNew() const { return state_new; }
    // Always true: unsaved changes are tracked by the global doc_modified.
    bool isStateModified() const { return true; }
    QString getFilepath() const { return filepath; }
    QString getFilepathWorkingCopy() const { return filepath_working_copy; }
    // Made on first use: most runs never need it.
    QString getTempDirectory() const;
    bool isDemoProject() const { return demo_project; }
    bool isFormatUpgraded() const { return format_upgraded; }
    void setFormatUpgraded(bool upgraded) { format_upgraded = upgraded; }
    bool isStructureExtended() const { return structure_extended; }
    void setStructureExtended(bool extended) { structure_extended = extended; }
    const QStringList &filesToRemove() const { return files_to_remove; }
    void addFileToDocumentFilesToRemove(const QString &path) { files_to_remove.append(path); }
    // Why this document may not be written as target, in the user's words; empty when it may.
    QString targetRefusal(const QString &target) const;
    // The folder of attached documents beside a document file: "<folder>/<complete base name>_files".
    static QString attachmentFolder(const QString &documentPath);
    // The attachment names the document's rows still name.
    QStringList attachmentNamesInUse() const;

    // --- Meta values through the meta model; a document must be open (kqrdocument_meta.cpp).
    QString fileVersion() const { return file_version; }
    void getFileVersion();
    // Both submit the meta model; false (after telling the user) when that failed.
    bool setFileVersion(const QString &version);
    int noFileSizeWarning();
    bool setNoFileSizeWarning();
    bool exportedFrom();
    bool exportedTo();

    // --- Temporary files (kqrdocument_tempfiles.cpp). Names keep the form
    // "wkb_temp.<seconds since boot>.<random>[.<suffix>]" but live in the process's private
    // temp folder and are created exclusively, so nobody else can take or plant them.
    // An empty file of a new name; remove it first when something is to be copied there.
    QString findFreeTempFile(const QString &suffix = QString());
    // As findFreeTempFile; the file is deleted when the document object is destroyed.
    QString getFreeTempFile(const QString &suffix = QString());
    // A new empty folder of the same name form; empty on failure.
    static QString createTempDirectory();

    // --- Nested transactions (kqrdocument_transactions.cpp). Only the outermost pair runs
    // BEGIN/COMMIT. A rollbackTransaction at any depth closes that level and dooms the whole
    // transaction: the outermost end then rolls back and returns false.
    bool beginTransaction();
    // False when the work was not committed (an inner rollback or a failed commit).
    bool endTransaction();
    void rollbackTransaction();
    // Rolls back whatever is open and sets the depth to 0 (after a failure that left levels open).
    void resetTransactions();
    int transactionDepth() const { return transaction_depth; }

    // --- Schema of the open database (kqrdocument_schemainfo.cpp).
    TablesInfo read_tables_info() const;
    static QHash<QString, QString> read_fields_info(const QString &createText);

    // --- Document-level models (kqrdocument_models.cpp); null while no document is open.
    // Creates every missing document-level model on the open connection and selects it.
    // numbersToMend: the reports whose number disagrees with their lock state, where the
    // caller knows them already.
    // indexesSeenTo: every report index is in the file, or the caller makes the missing ones
    // itself; otherwise they are made here before the models read.
    // numbersToMend: the reports whose number disagrees with their lock state, asked for when
    // the reports are read (null: looked up here).
    void createModels(const std::function<const QList<int> *()> &numbersToMend = {},
                      bool indexesSeenTo = false);
    void initModels() { createModels(); }
    // Deletes every model and empties the per-report caches.
    void destroyModels();
    KQRSqlTableModel *modelMeta() const { return model_meta; }
    KQRSqlTableModel *modelKqr() const { return model_kqr; }
    KQRSqlTableModel *modelAddresslist() const { return model_addresslist; }
    KQRSqlTableModel *modelCompany1() const { return model_company1; }
    KQRSqlTableModel *modelCompany2() const { return model_company2; }
    KQRSqlTableModel *modelEntryAll() const;
    KQRAllEntryTableModel *modelEntryAllTyped() const { return model_entry_all; }
    KQRSqlTableModel *modelExternalEntryNumber() const { return model_external_entry_number; }

    // --- Per-report models (kqrdocument_entrymodels.cpp): all twenty of a report are created
    // on the first request for its id and cached until destroyModels. Never null.
    void initEntryModels(int entryId);
    KQRSqlTableModel *modelEntryAttendee(int entryId);
    KQRSqlTableModel *modelEntryWorkforce(int entryId);
    KQRSqlTableModel *modelEntryTimeRecording(int entryId);
    KQRSqlTableModel *modelEntryDelay(int entryId);
    KQRSqlTableModel *modelEntryObstruction(int entryId);
    KQRSqlTableModel *modelEntryDfcy(int entryId);
    KQRSqlTableModel *modelEntryAcceptance(int entryId);
    KQRSqlTableModel *modelEntryPhoto1(int entryId);
    KQRSqlTableModel *modelEntryPhoto2(int entryId);
    KQRSqlTableModel *modelEntryPhoto3(int entryId);
    KQRSqlTableModel *modelEntryPhoto4(int entryId);
    KQRSqlTableModel *modelEntryPhoto5(int entryId);
    // The photo model of kind 1 to 5; null for another kind.
    KQRSqlTableModel *modelEntryPhoto(int entryId, int photoKind);
    KQRSqlTableModel *modelEntryDirective(int entryId);
    KQRSqlTableModel *modelEntryAuxiliaryservice(int entryId);
    KQRSqlTableModel *modelEntryTelephoneNotice(int entryId);
    KQRSqlTableModel *modelEntryConcern(int entryId);
    KQRSqlTableModel *modelEntryConstructionmeasure(int entryId);
    KQRSqlTableModel *modelEntryConstructionmaterial(int entryId);
    KQRSqlTableModel *modelEntryScheduleddelivery(int entryId);
    KQRSqlTableModel *modelEntryEquipment(int entryId);
    void initAddresslistModels(int addresslistId);
    KQRSqlTableModel *modelAddresslistItem(int addresslistId);
    // Whether the report's models are built, without building them.
    bool hasEntryModels(int entryId) const { return model_entry_attendee.contains(entryId); }
    // The reports whose models are built.
    QList<int> entryModelIds() const { return model_entry_attendee.keys(); }
    // Deletes the report's models unless one holds pending changes; true when they are gone.
    // Only for models nobody else holds (work that built them for itself).
    bool releaseEntryModels(int entryId);

    // --- Ids and appending rows (kqrdocument_append.cpp). Appended rows stay pending;
    // each returns the new row, or -1 when the model refused it.
    // Gives record its id from id_generator unless it already carries one (not 0). On a
    // failed statement the user is told, the model's insertion is undone and -1 returned.
    int assignId(KQRSqlTableModel *model, QSqlRecord &record);
    // Draws count consecutive ids of the table from id_generator; the first of them, or -1 when
    // the database refused it (error in *error). Runs in a nested transaction.
    int drawIds(const QString &table, int count, QSqlError *error = nullptr);
    int appendEntryAttendee(int entryId);
    int appendEntryWorkforce(int entryId);
    int appendEntryTimeRecording(int entryId, int workforceId);
    int appendEntryDelay(int entryId);
    int appendEntryObstruction(int entryId);
    int appendEntryAcceptance(int entryId);
    int appendEntryDfcy(int entryId);
    int appendEntryDirective(int entryId);
    int appendEntryAuxiliaryservice(int entryId);
    int appendEntryConstructionmeasure(int entryId);
    int appendEntryConstructionmaterial(int entryId);
    int appendEntryScheduleddelivery(int entryId);
    int appendEntryTelephoneNotice(int entryId);
    int appendEntryConcern(int entryId);
    int appendEntryEquipment(int entryId);
    int appendEntryPhoto1(int entryId, const QDate &date, const QString &caption, int imageId);
    int appendEntryPhoto2(int entryId, const QDate &date, const QString &caption, int imageId);
    int appendEntryPhoto3(int entryId, const QDate &date, const QString &caption, int imageId);
    int appendEntryPhoto4(int entryId, const QDate &date, const QString &caption, int imageId);
    int appendEntryPhoto5(int entryId, const QDate &date, const QString &caption, int imageId);
    int appendCompany1(const QString &type);
    int appendCompany2();
    int appendAddresslist();
    int appendAddresslistItem(int addresslistId);
    // Largest report id; 0 without reports.
    int maxEntryID();

    // --- Report number draft suffix (kqrdocument_draftsuffix.cpp): a locked report's number
    // loses " (Entwurf)", a draft's gains it. Nothing is submitted.
    void entrySetNumberText(int row);
    // The number as the lock state wants it: without the suffix when locked, with it when not.
    static QString numberForLockState(const QString &number, bool locked);

    // --- The report indexes a diary lacks (kqrdocument_indexes.cpp), as earlier versions and
    // the mobile app leave it: made behind the window after the open, one at a time, so such a
    // diary opens as fast as one the program saved. A save, and the user's first key or mouse
    // press, make the rest at once, so nothing the user asks for reads without them.
    bool indexesPending() const { return indexes_pending; }
    // Makes every index still missing, unless a transaction is open or the working copy is still
    // being copied (they follow after it).
    void finishIndexes();
    // A large document opens while its working copy is still being copied: writes wait for the
    // copy. Waits for it; false when none could be made (the document is then closed unsaved).
    bool awaitWorkingCopy();
    // The reports' free deficiency texts by report id (those not empty), as the open read them
    // from a diary without indexes while copying it; once, and false when nothing was read or
    // the connection has written since (the caller then asks the working copy).
    bool takeDeficiencyTexts(QHash<int, QString> *texts);

    // The document's file was found damaged after it opened: it cannot be saved and is closed
    // unsaved as soon as the window is free.
    bool isDamaged() const { return !damage_found.isEmpty(); }
    // A large document's file is still being read for damage since it opened; a save waits for it.
    bool checkingWholeness() const { return wholeness_check != nullptr; }
    // Waits for what a large document's open left running (its working copy, the check for
    // damage), so no answer of it comes while something else uses the connection; false, with
    // what was found in *damage, when the document was found damaged.
    bool awaitOpenWork(QString *damage);

signals:
    void documentOpened(KQRDocument *document);
    void documentClosed(KQRDocument *document);
    // After a successful save, with the document open on the saved file.
    void documentSaved(KQRDocument *document);
    void checkForSubmit();

private slots:
    void sqlTableIdGenerator(int row, QSqlRecord &record);

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int appendPhoto(KQRSqlTableModel *model, int kind, int entryId, const QDate &date, const QString &caption,
                    int imageId);
    int appendProgress(KQRSqlTableModel *model, int type, int entryId);
    int appendTask(KQRSqlTableModel *model, int type, int entryId);
    KQRSqlTableModel *newModel(int table, const QString &sqlTable, bool withIds);

    bool format_upgraded = false;
    QStringList files_to_remove;

    KQRSqlTableModel *model_meta = nullptr;
    KQRSqlTableModel *model_kqr = nullptr;
    KQRSqlTableModel *model_addresslist = nullptr;
    QMap<int, KQRSqlTableModel *> model_addresslist_item;
    KQRSqlTableModel *model_company1 = nullptr;
    KQRSqlTableModel *model_company2 = nullptr;
    KQRSqlTableModel *model_external_entry_number = nullptr;
    KQRAllEntryTableModel *model_entry_all = nullptr;

    QMap<int, KQRSqlTableModel *> model_entry_attendee;
    QMap<int, KQRSqlTableModel *> model_entry_workforce;
    QMap<int, KQRSqlTableModel *> model_entry_time_recording;
    QMap<int, KQRSqlTableModel *> model_entry_delay;
    QMap<int, KQRSqlTableModel *> model_entry_obstruction;
    QMap<int, KQRSqlTableModel *> model_entry_dfcy;
    QMap<int, KQRSqlTableModel *> model_entry_acceptance;
    QMap<int, KQRSqlTableModel *> model_entry_photo1;
    QMap<int, KQRSqlTableModel *> model_entry_photo2;
    QMap<int, KQRSqlTableModel *> model_entry_photo3;
    QMap<int, KQRSqlTableModel *> model_entry_photo4;
    QMap<int, KQRSqlTableModel *> model_entry_photo5;
    QMap<int, KQRSqlTableModel *> model_entry_directive;
    QMap<int, KQRSqlTableModel *> model_entry_auxiliaryservice;
    QMap<int, KQRSqlTableModel *> model_entry_constructionmeasure;
    QMap<int, KQRSqlTableModel *> model_entry_constructionmaterial;
    QMap<int, KQRSqlTableModel *> model_entry_scheduleddelivery;
    QMap<int, KQRSqlTableModel *> model_entry_telephone_notice;
    QMap<int, KQRSqlTableModel *> model_entry_concern;
    QMap<int, KQRSqlTableModel *> model_entry_equipment;

    bool state_valid = false;
    bool state_new = true;
    QString filepath;
    QString filepath_working_copy;
    mutable QString temp_directory;
    QHash<int, QString> image_temp_paths;
    QHash<int, QString> thumbnail_temp_paths;
    QStringList temp_files;
    QMap<int, QString> upload_images;
    QMap<int, QString> upload_thumbnails;
    QString photo_album_page_file;
    QString photo_album_dir;
    QString photo_album_file_name;
    QString photo_album_file_suffix;
    int photo_album_photos_per_page = 0;
    QList<int> photo_album_entry_ids;
    int photo_album_page_cnt = 0;
    int transaction_depth = 0;
    // An inner level was rolled back: the outermost end rolls back instead of committing.
    bool transaction_failed = false;
    QString file_version;
    bool structure_extended = false;
    bool demo_project = false;

private:
    // --- File lifecycle helpers (kqrdocument_open.cpp, kqrdocument_save.cpp).
    // Held on the working copy while a document is open, so a second process refuses it.
    WorkingCopyLock working_copy_lock;
    // Held where the document was opened through a symbolic link: a program that opens it by
    // its real name is refused as one that opens it by the link.
    WorkingCopyLock real_name_lock;
    bool kept_models_on_save = false;

    // --- Indexes made behind the window.
    QList<ReportIndexes::Index> indexes_to_make;
    bool indexes_pending = false;
    QBasicTimer index_timer;
    void indexesBehind();
    void stopIndexes();
    // Makes the next missing index; false when none was made (none left, or not now).
    bool makeNextIndex();

    // --- The whole-file check of a large document, reading its file while it is open
    // (kqrdocument_wholeness.cpp). Its answer decides whether the working copy may ever be
    // written over a file: damage closes the document unsaved.
    std::unique_ptr<WholenessCheck> wholeness_check;
    int wholeness_serial = 0;
    int wholeness_serials = 0;
    // The check could not be made (the file changed meanwhile): a save checks the working copy.
    bool wholeness_unknown = false;
    QString damage_found;
    // What the user is told of a file found damaged, whenever it is found.
    static QString damagedFileText(const QString &path, const QString &reason);
    void takeWholenessCheck(PreparedOpen *prepared);
    void wholenessKnown(int serial);
    // Waits for a check still running; false when the document was found damaged.
    bool awaitWholeness();
    void takeWholenessAnswer(int answer, const QString &reason);
    void giveUpDamaged();
    void forgetWholeness();
    // Said with damage_found when it is not about the file's content.
    QString damage_title;
    // A large document's working copy, still being copied while the document is open: writes
    // wait for it, and a copy that could not be made closes the document unsaved.
    std::shared_ptr<WorkingCopyFill> working_copy_fill;
    bool working_copy_settled = true;
    bool working_copy_whole = true;
    int working_copy_serial = 0;
    void takeWorkingCopyFill(const std::shared_ptr<WorkingCopyFill> &fill);
    void workingCopyFilled(int serial);
    // After the connection is closed: closing the copy's own handle drops the connection's locks.
    void dropWorkingCopyFill();
    // The state of the file a save wrote from the working copy known whole: its digest is read
    // behind the window and remembered, so the next open of these bytes needs no check.
    FileIdentity saved_state;
    void rememberSavedFile();
    // The oldest backup a save in place moved out of the way, removed behind the window.
    QString retired_backup;
    WorkBehind work_behind_save;
    // The models the document holds (some may be null).
    QList<KQRSqlTableModel *> heldModels();
    // Submits every model with pending changes; the first database error goes to *error.
    bool submitAllModels(QString *error);
    // Opens the working copy again after a save and announces the document; holdsFile when the
    // working copy is what the document file now holds.
    bool reopenWorkingCopy(bool holdsFile = false);
    // The working copy holds the document file's rows as they are in state (or nothing is known).
    void noteFileState(bool known, const FileIdentity &state);
    // Writes of the connection reach the file without waiting for the disk until resumed with
    // the mode returned: for contents that are in another file as well, or in none yet.
    int pauseFlushing();
    void resumeFlushing(int flushMode);
    qint64 rowsWritten() const;
    FileIdentity file_state;
    bool file_state_known = false;
    std::optional<QHash<int, QString>> deficiency_texts_read;
    qint64 rows_written_at_deficiency_texts = 0;
    void offerDeficiencyTexts(QHash<int, QString> texts);
    qint64 rows_written_at_file_state = 0;
    // The save with the connection closed: the working copy checked whole (unless known whole),
    // written in place (empty target) or to target, and the connection reopened only when that
    // failed.
    bool writeClosed(const QString &target, bool knownWhole);

public:
    // Reports whose stored number disagrees with their lock state about the draft suffix, read
    // on a connection of SQLite's own; false when the reports could not be read.
    static bool reportsWithNumberToMend(sqlite3 *connection, QList<int> *ids);
    // Whether the report in a statement's row (its number and lock state in these columns)
    // has a number to mend.
    static bool numberToMend(sqlite3_stmt *row, int numberColumn, int lockedColumn);

private:
    // The twenty per-report caches, for walking them all.
    QList<QMap<int, KQRSqlTableModel *> *> entryModelCaches();

    // --- Reports: appending, numbering and locking; company snapshots of locked reports
    // (records/kqrdocument_entrynumbers.cpp, records/kqrdocument_companysnapshots.cpp).
public:
    // Appends a new draft report with the next number; its row, or -1 (refused or failed).
    int appendEntry();
    int entryNumberDigits(const QString &text) const;
    int entryNumberDigits(int row);
    QString entryNumberString(int row);
    QString externalEntryNumberString(int row);
    QChar entryNumberLetter(int row);
    int entryNumberInt(int row);
    int maxEntryNumber();
    // Widens every report number by one digit to width (4 or 5) and submits; false when the
    // database refused it (reported, numbers left as they were).
    bool entryNumbersAddDigit(int width);
    // Locks the report: flag, number and company snapshots in one transaction; false (reported,
    // rolled back) when the database refused any of it.
    bool lockEntry(int row, bool locked);
    // The snapshot steps; false when a snapshot or a re-pointed reference could not be written,
    // with the database's error in *error when there is one.
    bool lockCompanyRecords4lockedEntry(int row, QSqlError *error = nullptr);
    void getCompanyRecords4lockedEntry(int row, QMap<int, int> *map);
    bool copyCompanyRecords4lockedEntry(QMap<int, int> *map, QSqlError *error = nullptr);
    bool updateCompanyRecords4lockedEntry(int row, QMap<int, int> *map, QSqlError *error = nullptr);
    int copyCompany(int row, int list);

private:
    // The nineteen models of a report that name companies, in snapshot order.
    QList<KQRSqlTableModel *> companyReferenceModels(int entryId);
    void reselectAfterRollback(int row);

    // --- Image store (images/kqrdocument_images.cpp). No transaction, no message: failures
    // are results only.
public:
    // A picture file from outside, through KQRImageLoader; when it is refused, refusal
    // holds the message for the caller to show.
    int createImage(const QString &path, QString *refusal = nullptr);
    int createImage(const QPixmap &pixmap);
    // A picture file decoded, turned upright, fitted into limit and encoded with its
    // thumbnail, ready to store. Touches no database, so it may run off the GUI thread.
    // A refusal names the file as shownName (default: the path); unreadable tells a file that
    // is no readable picture from a picture that would cost too much to read.
    struct PreparedImage {
        QByteArray image;
        QSize imageSize;
        QByteArray thumbnail;
        QSize thumbnailSize;
    };
    static bool prepareImage(const QString &path, int limit, PreparedImage *out, QString *refusal = nullptr,
                             const QString &shownName = QString(), bool *unreadable = nullptr);
    // Stores a prepared picture; its id, or -1 with the database's reason in error.
    int insertPreparedImage(const PreparedImage &prepared, QString *error = nullptr);
    // Why bytes could not be stored, for the user: the system's reason when the working copy's
    // folder cannot take that many bytes now (a full disk), else databaseError.
    QString storageFailure(qint64 bytes, const QString &databaseError) const;
    // Deletes the pictures that no table refers to (leftovers of an interrupted import or of
    // older versions); every column named "…image_id" of every table counts as a reference.
    // The number deleted, or -1 when the references could not be read (nothing deleted).
    // known: the pictures no table refers to, where the caller has read them already.
    int dropUnreferencedImages(const QList<int> *known = nullptr);
    // The pictures no table refers to, read on a connection of SQLite's own; false when the
    // references could not be read.
    static bool unreferencedImages(sqlite3 *connection, QList<int> *ids);
    // 0 when the update ran (also for an id without a row), -1 otherwise.
    int exchangeImage(int id, const QPixmap &pixmap, bool scale);
    bool deleteImage(int id);
    QList<int> getImageIds();
    // Reads every model's remaining rows: a model that has not read them all keeps its
    // statement open, beside which SQLite refuses a VACUUM.
    void readAllModelRows();
    // Photo rows using the image; -1 when the query fails.
    int countImageAccess(int id);
    QByteArray getImageData(int id);
    QByteArray getImageThumbnailData(int id);
    QPixmap getImagePixmap(int id);
    QPixmap getImageThumbnailPixmap(int id);
    // 0 written, 1 no picture, 2 writing failed.
    int exportImage(int id, const QString &path);
    bool getImageMetadata(int id, QMap<QString, QVariant> &meta);
    // Files in the document's temp folder, written once per id and then served from a cache.
    QString getImageTempPath(int id);
    QString getImageThumbnailTempPath(int id);
    // The same files, recorded for an album upload; the file name only.
    QString getImageTempPath4Upload(int id);
    QString getImageThumbnailTempPath4Upload(int id);
    QList<QString> getListOfUploadImages() const;
    void clearListOfUploadImages();
    // Deletes the temporary image files and empties the caches and upload lists (closing).
    void clearImageTempFiles();

    // --- Photo-album values: set by the upload dialog and its layout script, read back
    // after the script run. Opening and closing leave them alone.
    QString getPhotoAlbumDir() const { return photo_album_dir; }
    void setPhotoAlbumDir(const QString &dir) { photo_album_dir = dir; }
    QString getPhotoAlbumFileName() const { return photo_album_file_name; }
    void setPhotoAlbumFileName(const QString &name) { photo_album_file_name = name; }
    QString getPhotoAlbumFileSuffix() const { return photo_album_file_suffix; }
    void setPhotoAlbumFileSuffix(const QString &suffix) { photo_album_file_suffix = suffix; }
    int getPhotoAlbumPhotosPerPage() const { return photo_album_photos_per_page; }
    void setPhotoAlbumPhotosPerPage(int count) { photo_album_photos_per_page = count; }
    int getPhotoAlbumPageCnt() const { return photo_album_page_cnt; }
    void setPhotoAlbumPageCnt(int count) { photo_album_page_cnt = count; }
    QList<int> getPhotoAlbumEntryIds() const { return photo_album_entry_ids; }
    void setPhotoAlbumEntryIds(const QList<int> &ids) { photo_album_entry_ids = ids; }
    bool checkPhotoAlbumEntryId(int id) const { return photo_album_entry_ids.contains(id); }
    // The temporary file a script asked for last: the album's first page.
    QString getPhotoAlbumPageFile() const { return photo_album_page_file; }
    void setPhotoAlbumPageFile(const QString &path) { photo_album_page_file = path; }

private:
    int insertImage(const QImage &image);
    QString imageTempFile(int id, bool thumbnail);
    void dropImageTempFiles(int id);

    // --- Copying and removing a report (kqrdocument_copyremove.cpp). Each runs in one
    // transaction: on failure nothing of it stays and the models show the file again.
public:
    // True when the report and everything of it were removed.
    bool removeEntryAll(int row);
    // Row of the copy in the all-reports model as it is sorted, or -1 when no copy was made.
    int copyEntryAll(int row);

private:
    // The fifteen sections a report removal empties, in removal order.
    QList<KQRSqlTableModel *> removableSections(int entryId);
    bool copySection(int sourceId, int newEntryId, KQRSqlTableModel *(KQRDocument::*section)(int),
                     int (KQRDocument::*append)(int), QSqlError *error);
    bool copyWorkforce(int sourceId, int newEntryId, QSqlError *error);
    // After a rollback: the report models and the models of these reports show the file again.
    void reselectAfterReportRollback(const QList<int> &entryIds);
};
