#include "printing/pdfreadertimer.h"

#include "platform/opener.h"

#include <QTimer>

void PDFReaderTimer::start(int msec)
{
    QTimer::singleShot(msec, this, &PDFReaderTimer::sl_openPDF);
}

void PDFReaderTimer::sl_openPDF()
{
    Opener::openLocalFile(path);
    deleteLater();
}
