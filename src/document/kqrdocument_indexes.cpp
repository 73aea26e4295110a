// The report indexes a diary lacks, made behind the window after the open.
#include "document/kqrdocument.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/trackeddatabase.h"
#include "document/lifecycle/workingcopyfill.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QtDebug>

namespace
{
// The window shows the document and answers its first events before the first index.
constexpr int FirstIndexAfter = 50;
// Between two indexes the window answers what came meanwhile. The largest index of a diary
// of 32,000 reports takes less than 0.1 s.
constexpr int IndexPause = 10;
} // namespace

void KQRDocument::indexesBehind()
{
    QStringList tables, indexes;
    QString reason;
    if (!DatabaseCheck::tableNames(db, &tables, &reason, &indexes)) {
        qWarning() << "report indexes:" << reason;
        return;
    }
    indexes_to_make = ReportIndexes::missing(tables, indexes);
    if (indexes_to_make.isEmpty())
        return;
    indexes_pending = true;
    // Until the indexes are made, the models' and the window's readings and the indexes read
    // tables whole.
    TrackedDatabase::readAhead(db, true);
    index_timer.start(FirstIndexAfter, this);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void KQRDocument::stopIndexes()
{
    if (!indexes_pending)
        return;
    indexes_pending = false;
    indexes_to_make.clear();
    index_timer.stop();
    TrackedDatabase::readAhead(db, false);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void KQRDocument::finishIndexes()
{
    while (indexes_pending && makeNextIndex()) {
    }
}

bool KQRDocument::makeNextIndex()
{
    if (!state_valid || !db.isOpen() || indexes_to_make.isEmpty()) {
        stopIndexes();
        return false;
    }
    // Made inside the user's transaction, an index would go with its rollback.
    if (transaction_depth > 0 || !TrackedDatabase::isIdle(db))
        return false;
    // A working copy still being copied takes no write before it is whole: the window would
    // wait for the rest of the copy. The index is made once it is.
    if (working_copy_fill && !working_copy_settled && !working_copy_fill->isDone())
        return false;
    const ReportIndexes::Index index = indexes_to_make.takeFirst();
    // A working copy that holds nothing but the document's rows is not flushed for an index:
    // lost in a crash, it is copied again, and the first write of the user's work flushes it
    // whole, indexes and all. Flushing a copy just made would write all of it to the disk.
    FileIdentity state;
    qint64 written = -1;
    const bool onlyTheDocument = workingCopyFileState(&state, &written) && written == 0;
    const int flushMode = onlyTheDocument ? pauseFlushing() : -1;
    QString error;
    // A file we cannot index (an old format lacking a column, a file we may not write) stays
    // readable without it, only slower.
    if (!ReportIndexes::make(db, index, &error))
        qWarning() << "report indexes:" << error;
    if (onlyTheDocument)
        resumeFlushing(flushMode);
    if (indexes_to_make.isEmpty())
        stopIndexes();
    return true;
}

void KQRDocument::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != index_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    makeNextIndex();
    if (indexes_pending)
        index_timer.start(IndexPause, this);
}

bool KQRDocument::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        finishIndexes();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
