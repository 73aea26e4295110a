#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// The system print dialog. Printer output asks this seam, so tests can accept the
// dialog without a printer and send the output into a PDF file instead.
class PrintDialogProvider
{
public:
    virtual ~PrintDialogProvider() = default;
    // Shows the print dialog for printer; true when the user accepts it.
    virtual bool exec(QPrinter *printer, QWidget *parent) = 0;

    static bool run(QPrinter *printer, QWidget *parent = nullptr)
    {
        return instance()->exec(printer, parent);
    }
    static PrintDialogProvider *instance();
    static void setInstance(PrintDialogProvider *p); // not owned; nullptr restores the real dialog
};

// The real QPrintDialog.
class WidgetPrintDialogProvider : public PrintDialogProvider
{
public:
    bool exec(QPrinter *printer, QWidget *parent) override;
};

// For tests: accepts the dialog (unless told to cancel) and turns the printer into a
// PDF writer in folder; the files written are listed in files.
class PdfPrintDialogProvider : public PrintDialogProvider
{
public:
    explicit PdfPrintDialogProvider(const QString &folder); // installs itself
    ~PdfPrintDialogProvider() override;                     // restores the real dialog
    bool exec(QPrinter *printer, QWidget *parent) override;

    bool accept = true;
    int shown = 0;
    QStringList files;

private:
    QString m_folder;
};
