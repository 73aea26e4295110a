/*
 * Decides after an open whether the document's file is big enough to offer a master-data export,
 * and carries out that offer. run reads the threshold from the settings and compares the file's
 * whole megabytes to it. It hands the formatted message to the caller's dialog; the returned
 * Choice may then store the per-document opt-out, save through the host and start the export.
 */
#include "document/maintenance/kqrfilesizecheck.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/maintenance/filesizetext.h"
#include "document/maintenance/kqrmasterdataexport.h"

#include <QFileInfo>
#include <QSettings>

const char *const KQRFileSizeCheck::FileSizeSettingsKey = "file/FileSize";

int KQRFileSizeCheck::threshold()
{
    const int stored = QSettings().value(QLatin1String(FileSizeSettingsKey), DefaultFileSize).toInt();
    // A hand-edited setting is forced into range: 5000 becomes 2000, and -3 becomes 0, which turns
    // the warning off.
    return qBound(MinFileSize, stored, MaxFileSize);
}

qint64 KQRFileSizeCheck::megabytes(qint64 bytes)
{
    // Integer division truncates, so with a threshold of 100 a file of 100.9 MB counts as 100 and
    // does not exceed it.
    return bytes / FileSizeText::BytesPerMB;
}

bool KQRFileSizeCheck::exceeds(qint64 bytes, int thresholdMB)
{
    // Without this every open, even of an empty diary, would offer the export.
    return thresholdMB > 0 && megabytes(bytes) > thresholdMB;
}

QString KQRFileSizeCheck::message(qint64 megabytes)
{
    return tr("Diese Datei hat eine Größe von %1 MB.\nSie können eine Folgedatei anlegen, indem Sie die "
              "Stammdaten exportieren.")
        .arg(megabytes);
}

bool KQRFileSizeCheck::run(KQRDocument *document, const Dialog &dialog)
{
    if (!document || !document->isStateValid())
        return false;
    if (document->noFileSizeWarning() != 0 || document->exportedTo())
        return false;
    const qint64 bytes = QFileInfo(document->getFilepath()).size();
    if (!exceeds(bytes, threshold()))
        return false;

    const Choice choice = dialog(message(megabytes(bytes)));
    if (choice.dontShowAgain && document->setNoFileSizeWarning())
        DocumentHost::instance()->saveDocument(false, true);
    if (choice.doExport)
        KQRMasterDataExport(document).run();
    return true;
}
