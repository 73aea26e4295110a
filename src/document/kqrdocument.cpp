#include "document/kqrdocument.h"
#include "document/lifecycle/wholenesscheck.h"
#include "document/lifecycle/workingcopyfill.h"

#include <QFile>

const QString KQRDocument::ConnectionName = QStringLiteral("WKBDOC");
QSqlDatabase KQRDocument::db;
KQRDocument *KQRDocument::theDocument = nullptr;

KQRDocument::KQRDocument(QObject *parent) : QObject(parent)
{
    theDocument = this;
}

KQRDocument::~KQRDocument()
{
    // Their threads post to this object.
    wholeness_check.reset();
    if (working_copy_fill)
        working_copy_fill->wait();
    stopIndexes();
    for (const QString &path : qAsConst(temp_files))
        QFile::remove(path);
    if (theDocument == this)
        theDocument = nullptr;
}

void KQRDocument::releaseDatabase()
{
    // A connection that outlives the application object makes Qt 5 warn or crash at exit.
    if (db.isOpen())
        db.close();
    db = QSqlDatabase();
    if (QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::removeDatabase(ConnectionName);
}
