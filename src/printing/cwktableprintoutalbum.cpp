// The photo annex after a four-column list is drawn by the annex code. Until it is part of
// the build, a list carries no annex pages; photos handed in are reported, not dropped silently.
#include "printing/cwktableprintout.h"

#include <QDebug>

int CWkTablePrintout::printAlbum(QPainter &, QString, int kind, bool countOnly)
{
    const CPhotoMap *album = kind == 1 ? &relatedPhotos : kind == 2 ? &unrelatedPhotos : nullptr;
    if (!album || album->isEmpty())
        return 0;
    if (!countOnly)
        qWarning("CWkTablePrintout: photo annex not available, %d photo group(s) not printed",
                 int(album->size()));
    return 0;
}
