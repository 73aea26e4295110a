/*
 * Picks the print dialog: an instance set through setInstance, else a PDF provider when
 * WERKOLOG_PRINT_TO_PDF_DIR names a folder, else Qt's print dialog. The PDF provider shows nothing
 * and points each print at a numbered file.
 */
#include "platform/printdialogprovider.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

namespace
{
PrintDialogProvider *s_current = nullptr;
}

PrintDialogProvider *PrintDialogProvider::instance()
{
    if (s_current)
        return s_current;
    // End-to-end checks of the whole program print into PDF files in this folder.
    const QString folder = qEnvironmentVariable("WERKOLOG_PRINT_TO_PDF_DIR");
    if (!folder.isEmpty()) {
        // This static is built on the first call that sees the variable; its constructor registers
        // it, so later calls return it through s_current.
        static PdfPrintDialogProvider pdfProvider(folder);
        return &pdfProvider;
    }
    static WidgetPrintDialogProvider widgetProvider;
    return &widgetProvider;
}

void PrintDialogProvider::setInstance(PrintDialogProvider *p)
{
    s_current = p;
}

bool WidgetPrintDialogProvider::exec(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PdfPrintDialogProvider::PdfPrintDialogProvider(const QString &folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    setInstance(this);
}

PdfPrintDialogProvider::~PdfPrintDialogProvider()
{
    // The pointer is cleared only while this provider is still current, so a provider set later is
    // kept.
    if (instance() == this)
        setInstance(nullptr);
}

bool PdfPrintDialogProvider::exec(QPrinter *printer, QWidget *)
{
    ++shown;
    // A false accept acts as a cancelled dialog, but the call still counts in shown.
    if (!accept)
        return false;
    const QString file =
        QDir(m_folder).filePath(QStringLiteral("printed-%1.pdf").arg(shown, 3, 10, QLatin1Char('0')));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    files.append(file);
    return true;
}
