// "Bilder exportieren": the export itself lives with the photos.
#include "app/kqrmainwindow.h"

#include "photos/export/imageexportnames.h"
#include "photos/export/reportimageexport.h"

QString KQRMainWindow::createFilename4ImageExport(const QString &documentPath, const QString &reportNumber,
                                                  int photoId, int photoKind)
{
    return ImageExportNames::createFilename4ImageExport(documentPath, reportNumber, photoId, photoKind);
}

void KQRMainWindow::on_actionImagesExport_triggered()
{
    // The open report is committed first. With no document, or if the commit fails, nothing is
    // exported.
    if (!document || !commitReport())
        return;
    // The current row is given as a callback, so the export reads it at the moment it asks, not
    // when the command starts.
    ReportImageExport::exportImagesOfReports(document, this, [this] { return getCurrentWidgetEntryRow(); });
}
