// The company list and the blank report form of the print menu.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "printing/cwkpdfname.h"
#include "printing/form/cwkprintoutformblatt.h"
#include "printing/lists/cwkprintfirmlist.h"

QString KQRMainWindow::documentProjectName() const
{
    // Same lookup as projectName: the "name" of record id 1, or empty without a document or
    // modelKqr.
    if (!document || !document->modelKqr())
        return QString();
    return document->modelKqr()->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();
}

void KQRMainWindow::on_actionFilePrintCompanyList_triggered()
{
    // Unlike the report commands, the company list needs only a valid document, not the report
    // list model.
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    CWkPrintFirmList list(this);
    // false with an empty name means paper output. The PDF command passes true and a proposed file
    // name.
    list.print(false, QString());
}

void KQRMainWindow::on_actionCompanyListPDF_triggered()
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    CWkPrintFirmList list(this);
    list.print(true, CWkPdfName::proposed(CWkPdfName::CompanyList, documentProjectName()));
}

void KQRMainWindow::on_actionFilePrintEmptyEntry_triggered()
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    CWkPrintoutFormblatt form(this);
    // The blank form is printed only on paper here; it takes no PDF name.
    form.print(false);
}
