#include "printing/pdfreadertimer.h"

#include "platform/opener.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>

void PDFReaderTimer::start(int msec)
{
    QTimer::singleShot(msec, this, &PDFReaderTimer::sl_openPDF);
}

void PDFReaderTimer::sl_openPDF()
{
    // Printing ends in the viewer: without one nothing would show, so the user is told where
    // the file lies (until the program ends) to print it another way.
    const QString file = path;
    Opener::open(QUrl::fromLocalFile(file), QCoreApplication::instance(), [file] {
        Prompter::warning(QApplication::activeWindow(), tr("Drucken"),
                          tr("Das PDF-Dokument konnte nicht geöffnet werden. Es ist kein Programm "
                             "eingerichtet, das PDF-Dateien öffnet.\nDas Dokument liegt bis zum Ende des "
                             "Programms unter\n%1")
                              .arg(QDir::toNativeSeparators(file)));
    });
    deleteLater();
}
