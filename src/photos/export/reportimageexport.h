#pragma once

#include "photos/export/imageexportrun.h"

#include <QBitArray>
#include <QList>

#include <functional>

class KQRDocument;
class QWidget;

namespace ReportImageExport
{

// The photos of the given reports and kinds (bit i = kind i + 1); *ok false when the query failed.
QList<ImageExportItem> photosOfReports(const QList<int> &entryIds, const QBitArray &kinds, bool *ok);

// The whole "Bilder exportieren" command: selection dialog, export loop, closing message.
// currentRow gives the report editor's current row in the all-reports model (-1 for none).
void exportImagesOfReports(KQRDocument *document, QWidget *parent, std::function<int()> currentRow);

} // namespace ReportImageExport
