/*
 * Runs one print job to a printer, a preview or a PDF file. init or start_print creates the
 * QPrinter and sets the output, begin_painter opens the painter, the caller draws with new_page
 * between pages, and after_print or abandon_print closes the run. Preview pages are drawn on
 * pageImage and kept as scaled JPEG files in a temporary folder for CWkPrintPreview. PDF output
 * goes through CWkPdfFile to a working path and is committed at the end, possibly after
 * PdfPhotoPass rewrites it. A non-null printer marks an open run; releasePrinter clears it, and
 * the destructor abandons any run still open.
 */
#include "printing/cwkprintout.h"

#include "platform/busycursor.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/opener.h"
#include "platform/printdialogprovider.h"
#include "platform/prompter.h"
#include "platform/savefile.h"
#include "platform/tempfolder.h"
#include "printing/cwkconfig.h"
#include "printing/cwkpdffile.h"
#include "printing/cwkprintpicture.h"
#include "printing/cwkprintpreview.h"
#include "printing/pdfphotopass.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>

const QString CWkPrintout::TestText = QStringLiteral("Xy");
// Settings group under which the last PDF folder for each kind of list is kept.
const QString CWkPrintout::PdfExportGroup = QStringLiteral("PDFExport");
const QString CWkPrintout::CompanyListPdfDirKey = QStringLiteral("stdCompanyListPDFDir");
const QString CWkPrintout::DeficiencyListPdfDirKey = QStringLiteral("stdDeficiencyListPDFDir");
const QString CWkPrintout::EntryPdfDirKey = QStringLiteral("stdEntryPDFDir");

namespace
{
// Kinds 1 to 3 each have their own folder key. Any other kind gives an empty key, so setOutput4PDF
// starts in the path's own folder and stores nothing.
QString pdfDirKey(int kind)
{
    switch (kind) {
    case 1:
        return CWkPrintout::CompanyListPdfDirKey;
    case 2:
        return CWkPrintout::DeficiencyListPdfDirKey;
    case 3:
        return CWkPrintout::EntryPdfDirKey;
    default:
        return QString();
    }
}

// Example: "C:/x" becomes "C:/x/", and "C:/x/" stays as it is.
QString withSeparator(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}
} // namespace

CWkPrintout::CWkPrintout(QObject *parent, const QString &title)
    : QObject(parent), title(title), headerTexts(3), footerTexts(3)
{
    const CWkConfig *config = CWkConfig::self();
    contentsFont = config->contentsFont;
    titleFont = config->titleFont;
    headerFont = config->headerFont;
    footerFont = config->footerFont;
    bottomLineFont = config->bottomLineFont;
    pdfDir = config->pdfDirectory;
    read_page_info();
}

// The PDF folder is written back and the configuration saved on every destruction.
CWkPrintout::~CWkPrintout()
{
    CWkConfig *config = CWkConfig::self();
    config->pdfDirectory = pdfDir;
    config->save();
    // A run still open here was abandoned: its output is incomplete and is not shown.
    if (printer)
        discard_printer();
}

// Only the application folder is checked for writing, not the reports folder under it.
QString CWkPrintout::defaultPdfDir()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(appDir).isWritable())
        return appDir + QStringLiteral("/reports");
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Any printer from an earlier run is deleted. pagesDrawn is reset, so the first new_page of the
// new run adds no sheet, and a pending PDF file is dropped. Resolution and format are set later
// per output.
bool CWkPrintout::init_printer()
{
    delete printer;
    printer = new QPrinter(QPrinter::PrinterResolution);
    printer->setColorMode(QPrinter::Color);
    printer->setPageSize(QPageSize(QPageSize::A4));
    pagesDrawn = 0;
    m_pdfFile.reset();
    return printer != nullptr;
}

bool CWkPrintout::init(Output o, const QString &path, bool ask)
{
    setOutput(o);
    return init_printer() && set_output(path, ask);
}

// PDF output with a kind goes through setOutput4PDF, which keeps a folder per kind. Other outputs
// use set_output.
bool CWkPrintout::initWithPdfKind(Output o, const QString &path, bool ask, int pdfKind)
{
    setOutput(o);
    if (!init_printer())
        return false;
    return o == OutputPdf ? setOutput4PDF(path, ask, pdfKind) : set_output(path, ask);
}

// Preview pages are drawn into pageImage. The printer is still kept for page geometry.
QPaintDevice *CWkPrintout::paintDevice()
{
    if (output == OutputPreview)
        return &pageImage;
    return printer;
}

void CWkPrintout::fileError(const QString &file)
{
    Prompter::critical(
        QApplication::activeWindow(), tr("Dateifehler"),
        tr("Die Datei\n%1\nexistiert bereits und kann nicht überschrieben werden.\nÜberprüfen Sie\n"
           "- ob die Datei bereits geöffnet ist\n- Ihre Schreibrechte für die Datei.")
            .arg(QDir::toNativeSeparators(file)));
}

// The suffix is compared without case. Example: "a.PDF" stays as it is, and "a.txt" becomes
// "a.txt.pdf".
QString CWkPrintout::complete_pdf_name(const QString &file)
{
    if (QFileInfo(file).suffix().toLower() == QLatin1String("pdf"))
        return file;
    return file + QStringLiteral(".pdf");
}

void CWkPrintout::writeError(const QString &file, const QString &reason)
{
    Prompter::critical(
        QApplication::activeWindow(), tr("Dateifehler"),
        tr("Die Datei\n%1\nkann nicht geschrieben werden:\n%2").arg(QDir::toNativeSeparators(file), reason));
}

// file is replaced by the completed name for the caller. On failure an existing target or link
// gets the message that it cannot be overwritten; otherwise the reason from start is shown.
bool CWkPrintout::preparePdfFile(QString &file)
{
    file = complete_pdf_name(file);
    // An earlier file of the name stays until the new one is whole.
    m_pdfFile = std::make_unique<CWkPdfFile>();
    QString error;
    if (m_pdfFile->start(file, &error))
        return true;
    m_pdfFile.reset();
    const QFileInfo info(file);
    if (info.exists() || info.isSymLink())
        fileError(file);
    else
        writeError(file, error);
    return false;
}

// The printer gets 300 dpi and the print dialog; cancelling the dialog ends the run. The preview
// uses 150 dpi, a page image the size of pageRect, and a new temporary folder per run. For a PDF,
// a "no" to replacing the completed name ends the run at once, unlike in setOutput4PDF.
bool CWkPrintout::set_output(const QString &path, bool ask)
{
    if (!printer)
        return false;
    switch (output) {
    case OutputPrinter:
        printer->setResolution(300);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFormat(QPrinter::NativeFormat);
        if (!PrintDialogProvider::run(printer, nullptr))
            return false;
        update_margins();
        return true;
    case OutputPreview: {
        printer->setResolution(150);
        // Kept so that save_picture can add the unprintable border around each preview page.
        paperRect = printer->paperRect(QPrinter::DevicePixel).toRect();
        pictureFiles.clear();
        m_pictureErrorShown = false;
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        pageImage = QImage(page.size(), QImage::Format_RGB32);
        // 39.37007874 inches per metre turns logical dpi into dots per metre.
        pageImage.setDotsPerMeterX(int(printer->logicalDpiX() * 39.37007874));
        pageImage.setDotsPerMeterY(int(printer->logicalDpiY() * 39.37007874));
        pageImage.fill(Qt::white);
        m_pictureDir = TempFolder::createDir(QStringLiteral("preview-"));
        update_margins();
        return true;
    }
    case OutputPdf: {
        const QFileInfo info(path);
        // A bare file name is proposed in the last PDF folder.
        const QString dir = path.contains(QLatin1Char('/')) ? info.absolutePath() : pdfDir;
        const QString proposed = QDir::toNativeSeparators(withSeparator(dir) + info.fileName());
        QString file;
        if (ask) {
            file = Prompter::instance()->getSaveFileName(nullptr, tr("Speichern als PDF-Dokument"), proposed,
                                                         tr("Pdf files (*.pdf)"));
            // fileNameChosen makes after_print open the file once it is written.
            fileNameChosen = true;
            if (!file.isEmpty() &&
                !KQRFileDialogHelper::mayReplaceCompleted(nullptr, tr("Speichern als PDF-Dokument"), file,
                                                          complete_pdf_name(file)))
                return false;
        } else {
            fileNameChosen = false;
            if (!path.isEmpty())
                file = QFileInfo(path).absoluteFilePath();
        }
        if (file.isEmpty() || !preparePdfFile(file))
            return false;
        usePdfFile(file);
        return true;
    }
    }
    return false;
}

// The start folder comes from the settings under the kind's key, with defaultPdfDir as the
// default. Without a key, or with an empty stored value, it is the path's folder. With ask, the
// folder is stored only after a file was prepared.
bool CWkPrintout::setOutput4PDF(const QString &path, bool ask, int kind)
{
    if (!printer)
        return false;
    const QFileInfo pathInfo(path);
    const QString key = pdfDirKey(kind);
    QSettings settings;
    QString startDir;
    if (!key.isEmpty())
        startDir = settings.value(PdfExportGroup + QLatin1Char('/') + key, defaultPdfDir()).toString();
    else
        startDir = pathInfo.path();
    if (startDir.isEmpty())
        startDir = pathInfo.path();
    QString proposed = QDir::toNativeSeparators(withSeparator(startDir) + pathInfo.fileName());

    QString file;
    if (ask) {
        fileNameChosen = true;
        for (;;) {
            file = Prompter::instance()->getSaveFileName(nullptr, tr("Speichern als PDF-Dokument"), proposed,
                                                         tr("Pdf files (*.pdf)"));
            if (file.isEmpty())
                return false;
            // A "no" to replacing the completed name goes back to the dialog, as the dialog's own does.
            if (KQRFileDialogHelper::mayReplaceCompleted(nullptr, tr("Speichern als PDF-Dokument"), file,
                                                         complete_pdf_name(file)) &&
                preparePdfFile(file))
                break;
            // The rejected name is proposed again, so the dialog reopens where the user was.
            proposed = file;
        }
        if (!key.isEmpty())
            settings.setValue(PdfExportGroup + QLatin1Char('/') + key, QFileInfo(file).absolutePath());
    } else {
        fileNameChosen = false;
        if (path.isEmpty())
            return false;
        file = pathInfo.absoluteFilePath();
        if (!preparePdfFile(file))
            return false;
    }

    usePdfFile(file);
    return true;
}

// The printer writes to CWkPdfFile's working path, not to the final name. m_pdfFile must already
// have been prepared. A photo pass exists only where PdfPhotoPass is available.
void CWkPrintout::usePdfFile(const QString &file)
{
    pdfDir = QFileInfo(file).absolutePath();
    pdfPath = file;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_pdfFile->writingPath());
    printer->setResolution(150);
    m_photoPass.reset(PdfPhotoPass::available() ? new PdfPhotoPass(&CWkPrintPicture::storedBytes) : nullptr);
    printer->setPageSize(QPageSize(QPageSize::A4));
    update_margins();
}

// Null unless the run writes a PDF in colour and the printer is still open.
PdfPhotoPass *CWkPrintout::photoPass() const
{
    if (output != OutputPdf || !printer || printer->colorMode() != QPrinter::Color)
        return nullptr;
    return m_photoPass.get();
}

// Margins are set in millimetres from the paper edge. The printer's unprintable border, half the
// difference between paper and page, is taken off before converting to pixels. Example: 300 dpi is
// 11.81 px/mm, so 20 mm with a 5 mm border gives 177 px.
void CWkPrintout::update_margins()
{
    if (!printer)
        return;
    const double pxPerMmH = printer->logicalDpiX() * 0.03937007874;
    const double pxPerMmV = printer->logicalDpiY() * 0.03937007874;
    const QRectF paper = printer->paperRect(QPrinter::Millimeter);
    const QRectF page = printer->pageRect(QPrinter::Millimeter);
    const double borderH = qMax(0.0, (paper.width() - page.width()) / 2);
    const double borderV = qMax(0.0, (paper.height() - page.height()) / 2);
    const CWkConfig *config = CWkConfig::self();
    // Stored margins may have been edited by hand: keep them within the dialog's range.
    const auto px = [](int mm, double border, double perMm) { return int(qMax(0.0, mm - border) * perMm); };
    marginLeft = px(CWkConfig::clampHMargin(config->leftMargin), borderH, pxPerMmH);
    marginRight = px(CWkConfig::clampHMargin(config->rightMargin), borderH, pxPerMmH);
    marginTop = px(CWkConfig::clampVMargin(config->topMargin), borderV, pxPerMmV);
    marginBottom = px(CWkConfig::clampVMargin(config->bottomMargin), borderV, pxPerMmV);
    logoBoxHeight = int(pxPerMmV * LogoHeight);
}

// The busy cursor is set once per run. releasePrinter restores it.
void CWkPrintout::before_print(QPainter &painter)
{
    if (!m_cursorSet)
        BusyCursor::set();
    m_cursorSet = true;
    compute_print_area(painter);
}

// In the preview the finished page is saved and the image cleared to white. The painter's clip is
// saved and restored around the fill.
void CWkPrintout::new_page(QPainter &painter)
{
    if (pagesDrawn == 0) // nothing drawn yet: no empty page in front
        return;
    if (output == OutputPreview) {
        save_picture();
        painter.save();
        painter.setClipping(false);
        painter.fillRect(QRect(QPoint(0, 0), pageImage.size()), Qt::white);
        painter.restore();
        return;
    }
    if (printer)
        printer->newPage();
}

bool CWkPrintout::save_picture()
{
    if (pageImage.isNull())
        return false;
    if (m_pictureDir.isEmpty())
        m_pictureDir = TempFolder::createDir(QStringLiteral("preview-"));
    if (m_pictureDir.isEmpty()) {
        pictureError(tr("Kein temporärer Ordner verfügbar."));
        return false;
    }
    const QString file = QDir::toNativeSeparators(
        m_pictureDir + QStringLiteral("/picture_%1.jpeg").arg(currentPage, 4, 10, QLatin1Char('0')));

    const QImage scaled = pageImage.scaledToWidth(PreviewPictureWidth, Qt::SmoothTransformation);
    const double f = double(PreviewPictureWidth) / pageImage.width();
    const int dx =
        paperRect.width() > pageImage.width() ? int((paperRect.width() - pageImage.width()) * f) : 0;
    const int dy =
        paperRect.height() > pageImage.height() ? int((paperRect.height() - pageImage.height()) * f) : 0;
    QImage canvas(scaled.width() + dx, scaled.height() + dy, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(scaled.dotsPerMeterX());
    canvas.setDotsPerMeterY(scaled.dotsPerMeterY());
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.drawImage(dx / 2, dy / 2, scaled);
    }
    // Removed first, so a failed write leaves no page from a previous run under the name.
    QFile::remove(file);
    // Saved straight to the file, a full disk went unnoticed and left a cut-off page: the
    // picture is written whole or not at all. An unwritten page keeps its place and shows white.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    const bool written = canvas.save(&buffer, "JPEG") && writeWhole(file, bytes, &reason);
    pictureFiles.append(file);
    if (!written)
        pictureError(reason);
    return written;
}

// Shown once per preview run. set_output resets the flag.
void CWkPrintout::pictureError(const QString &reason)
{
    if (m_pictureErrorShown)
        return;
    m_pictureErrorShown = true;
    Prompter::critical(QApplication::activeWindow(), tr("Dateifehler"),
                       tr("Eine Seite der Vorschau konnte nicht gespeichert werden: %1").arg(reason));
}

// The cursor is restored only when before_print set it.
void CWkPrintout::releasePrinter()
{
    delete printer;
    printer = nullptr;
    if (m_cursorSet)
        BusyCursor::restore();
    m_cursorSet = false;
}

// The painter is never active, so only the printer and the run's files are dropped.
void CWkPrintout::discard_printer()
{
    QPainter none;
    abandon_print(none);
}

// Waits up to 30 seconds, processing events, while the printer is still active, then releases it.
bool CWkPrintout::after_print()
{
    if (!printer)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (printer->printerState() == QPrinter::Active && waited.elapsed() < 30000)
        QCoreApplication::processEvents();
    releasePrinter();

    if (output == OutputPdf) {
        QString error;
        bool written = m_pdfFile != nullptr;
        // A file Qt did not finish is left to the commit to refuse.
        if (written && m_photoPass && !m_photoPass->isEmpty() &&
            CWkPdfFile::isWholePdf(m_pdfFile->writingPath()))
            written =
                m_pdfFile->rewrite([this](const char *pdf, qint64 size,
                                          QIODevice *out) { return m_photoPass->write(pdf, size, out); },
                                   &error);
        // The pass is dropped before the commit, whether or not the rewrite ran.
        m_photoPass.reset();
        written = written && m_pdfFile->commit(&error);
        m_pdfFile.reset();
        if (!written) {
            writeError(pdfPath, error);
            return false;
        }
        if (fileNameChosen && !pdfPath.isEmpty())
            Opener::openLocalFile(pdfPath);
        return true;
    }
    if (output == OutputPreview) {
        // The last page is followed by no new_page, so its image is saved here unless it already
        // was.
        if (pictureFiles.size() < pageCount)
            save_picture();
        {
            CWkPrintPreview preview(QApplication::activeWindow(), pictureFiles);
            preview.exec();
        }
        // The preview dialog is modal, so its files are no longer in use when they are deleted.
        pictureFiles.clear();
        QDir(m_pictureDir).removeRecursively();
        m_pictureDir.clear();
    }
    return true;
}

// When init fails, the half-set-up run is discarded here. begin_painter abandons the run itself
// when it fails.
bool CWkPrintout::start_print(Output o, const QString &path, bool ask, QPainter &painter)
{
    if (!init(o, path, ask)) {
        discard_printer();
        return false;
    }
    if (!begin_painter(painter))
        return false;
    before_print(painter);
    return true;
}

bool CWkPrintout::begin_painter(QPainter &painter)
{
    if (!painter.begin(paintDevice())) {
        // Output that cannot start is said so; a silent end would look like success.
        if (output == OutputPdf)
            Prompter::critical(nullptr, tr("Dateifehler"),
                               tr("Die Datei\n%1\nkann nicht geschrieben werden.\nÜberprüfen Sie Ihre "
                                  "Schreibrechte für den Ordner.")
                                   .arg(QDir::toNativeSeparators(pdfPath)));
        else if (output == OutputPrinter)
            Prompter::critical(nullptr, tr("Fehler"),
                               tr("Der Drucker konnte nicht gestartet werden.\nÜberprüfen Sie den im "
                                  "Druckdialog gewählten Drucker."));
        abandon_print(painter);
        return false;
    }
    // Every run starts with a black pen 2 px wide and antialiased drawing.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPen pen = painter.pen();
    pen.setColor(Qt::black);
    pen.setWidth(2);
    painter.setPen(pen);
    return true;
}

// The painter is ended first, before the printer it paints on is deleted. Nothing else is done
// when no run is open.
void CWkPrintout::abandon_print(QPainter &painter)
{
    if (painter.isActive())
        painter.end();
    if (!printer)
        return;
    releasePrinter();
    m_pdfFile.reset(); // an earlier file of the name stays as it was
    m_photoPass.reset();
    if (output == OutputPreview) {
        for (const QString &file : qAsConst(pictureFiles))
            QFile::remove(file);
        pictureFiles.clear();
        if (!m_pictureDir.isEmpty())
            QDir(m_pictureDir).removeRecursively();
        m_pictureDir.clear();
    }
}
