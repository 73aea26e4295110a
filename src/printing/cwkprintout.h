#pragma once

#include "printing/ctext.h"
#include "printing/cwktextinfo.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class CWkPdfFile;
class PdfPhotoPass;
class QDate;
class QPaintDevice;
class QPainter;
class QPrinter;
class QSqlDatabase;

// Base of every printout. One object serves one print run: it owns the printer of the run,
// sets up printer, PDF or preview output, holds the project's page frame (header texts,
// logos, footer texts) and draws that frame around the body that derived printouts fill.
// All lengths are device pixels of the run's paint device.
class CWkPrintout : public QObject
{
    Q_OBJECT
public:
    enum Output { OutputPrinter = 0, OutputPdf = 1, OutputPreview = 2 };

    CWkPrintout(QObject *parent, const QString &title);
    ~CWkPrintout() override;

    // --- output set-up and run lifecycle ---
    void setOutput(Output o) { output = o; }
    bool init_printer();
    bool set_output(const QString &path, bool ask);
    // kind: 1 company list, 2 table printouts, 3 daily report; any other kind starts at path's folder.
    bool setOutput4PDF(const QString &path, bool ask, int kind);
    virtual bool init(Output o, const QString &path, bool ask);
    // What every printout's init does: the output, the printer, and a PDF that starts in the
    // folder of its kind (see setOutput4PDF).
    bool initWithPdfKind(Output o, const QString &path, bool ask, int pdfKind);
    void update_margins();
    void before_print(QPainter &painter);
    // Closes the current page and starts the next; does nothing before the first page was drawn.
    void new_page(QPainter &painter);
    bool save_picture();
    // Ends the run. A PDF takes its name only now; false when it could not (said so) and then
    // an earlier file of that name is left as it was.
    bool after_print();
    // Ends a run that cannot be completed: the painter is ended, the incomplete PDF is
    // dropped (an earlier file of its name stays) and nothing is opened or shown.
    void abandon_print(QPainter &painter);
    // Abandons the run where the user stopped it; true then.
    bool abandonedWhenStopped(QPainter &painter)
    {
        if (!runStopped())
            return false;
        abandon_print(painter);
        return true;
    }
    // Opens the painter on the run's paint device with antialiasing and the black 2-pixel
    // pen. When it cannot, a PDF that cannot be written is said so, the run is abandoned and
    // the result is false.
    bool begin_painter(QPainter &painter);
    // Ends a run whose set-up failed or was cancelled: the printer goes, nothing else happens.
    void discard_printer();
    // Where a PDF run puts stored photos as they are; null for other output (and grey PDFs).
    PdfPhotoPass *photoPass() const;
    // The start of every run: init (the printer goes when it fails or is cancelled), the
    // painter opened and the print set up; false when the run does not go on.
    bool start_print(Output o, const QString &path, bool ask, QPainter &painter);
    void setPath(const QString &path) { pdfPath = path; }
    void setDir(const QString &dir) { pdfDir = dir; }
    // The paint device of the run: the preview page image or the printer.
    QPaintDevice *paintDevice();

    // --- page frame ---
    void read_page_info();
    void read_image(int id, QImage &image);
    int compute_print_area(QPainter &painter);
    int compute_text_info(QPainter &painter, const QFont &font, QVector<CWkTextInfo> &texts);
    void before_print_page(QPainter &painter);
    void after_print_page(QPainter &painter);
    void print_header(QPainter &painter);
    void print_text_info(QPainter &painter, const QFont &font, const QVector<CWkTextInfo> &texts, int top);
    void print_logo(QPainter &painter, const QImage &image, int alignment);
    void print_title(QPainter &painter);
    void print_footer(QPainter &painter);
    void print_copyright(QPainter &painter);
    QSize page_size() const;
    void reset_clipping(QPainter &painter);

    // --- text helpers ---
    QRect text_area_ml(QPainter &painter, const QRect &rect, const QString &text, int flags) const;
    QRect text_area_sl(QPainter &painter, const QString &text) const;
    void draw_text_ml(QPainter &painter, const QRect &rect, const QString &text, int flags);
    void draw_text_sl(QPainter &painter, const QRect &rect, const QString &text);
    // The lines the toolkit wraps a paragraph into at width: for a paragraph taller than a page
    // body, which pages break between lines of, not inside a drawn text.
    static QStringList wrappedLines(QPainter &painter, int width, const QString &paragraph, bool breakLongWords);
    // The page frame's texts (header, title, footer, bottom line) are measured and drawn at the
    // exact size of their fonts. The body keeps the device's whole-pixel fonts: their line pitch
    // is the "Xy" height in which the body's page-break rules count lines.
    QRect frame_text_area(QPainter &painter, const QRect &rect, const QString &text, int flags) const;
    void draw_frame_text(QPainter &painter, const QRect &rect, const QString &text, int flags);
    // Text into a fixed cell, line by line; a text that does not fit ends with "usw...".
    void draw_cut_cell(QPainter &painter, const QRect &cell, const QString &text);
    QStringList break_line(QPainter &painter, int width, const QString &text) const;
    static QString cell2str(const QList<CText> &cell);
    // An ISO date as the default locale's day name, ", " and its short date; null when invalid.
    static QString reformat_date(const QString &text);
    // A date in the default locale's short form; null when invalid.
    static QString short_date(const QDate &date);
    static QImage scale_image(int width, int height, const QImage &image);
    // The bottom line's page text with its page markers filled in.
    static QString page_text(const QString &text, int page, int count);
    // The next alignment for a second logo that would share the first one's place.
    static int bump_alignment(int alignment);
    // "x" gets ".pdf"; a name that already ends in ".pdf" in any case stays.
    static QString complete_pdf_name(const QString &file);

    // The document's database, on which the frame and all printout queries run.
    static QSqlDatabase database();
    static const QString DocumentConnection; // "WKBDOC"

    static const QString TestText; // "Xy"
    static constexpr int ColSpacing = 30;
    static constexpr int LogoHeight = 25; // mm
    static constexpr int AreaVerMargin = 40;
    static constexpr double LogoSpacingFactor = 0.75;
    static constexpr int SingleLineFlags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine;
    static constexpr int WrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
    static constexpr int PreviewPictureWidth = 1024;

    // Settings of the PDF save dialog's start folder per printout kind.
    static const QString PdfExportGroup;          // "PDFExport"
    static const QString CompanyListPdfDirKey;    // "stdCompanyListPDFDir"
    static const QString DeficiencyListPdfDirKey; // "stdDeficiencyListPDFDir"
    static const QString EntryPdfDirKey;          // "stdEntryPDFDir"
    // <program folder>/reports, or the Documents folder when the program's folder is read-only.
    static QString defaultPdfDir();

    QPrinter *printer = nullptr;
    QString title;
    QImage logo1;
    QImage logo2;
    QVector<CWkTextInfo> headerTexts;
    QVector<QString> footerTexts;
    QList<QVector<QString>> rows;
    QFont contentsFont;
    QFont titleFont;
    QFont headerFont;
    QFont footerFont;
    QFont bottomLineFont;
    int pageCount = 0;
    int currentPage = 0;
    // Told how far a list run has come (done of total steps), so the window can show it; total
    // 0 while the rows are still read and their number is not known.
    std::function<void(int done, int total)> runProgress;
    void reportRunProgress(int done, int total) const
    {
        if (runProgress)
            runProgress(done, total);
    }
    // Asked between the steps of a list run whether the user stopped it: the run then ends
    // without output, an earlier file of the name left as it was.
    std::function<bool()> runCancelled;
    bool runStopped() const { return runCancelled && runCancelled(); }
    int logo1Align = 0;
    int logo2Align = 0;
    int textWidth = 0;
    int bodyHeight = 0;
    int headerHeight = 0;
    int logoHeight = 0;
    int logoBoxHeight = 0;
    int titleHeight = 0;
    int titleGap = 0;
    int footerHeight = 0;
    int bottomLineHeight = 0;
    int bodyTop = 0;
    int bodyBottom = 0;
    Output output = OutputPdf;
    bool displayEmptyCategories = false;
    bool printRightBottomText = false;
    QString pdfDir;
    QString pdfPath;
    QRect paperRect;
    QImage pageImage;
    QStringList pictureFiles;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    bool fileNameChosen = true;
    // Pages whose head was drawn in this run; a page is only closed once one was drawn.
    int pagesDrawn = 0;

public slots:
    void timeout() {}

private:
    // Completes the name and starts the temporary file of the run; false when the folder takes
    // none (said so).
    bool preparePdfFile(QString &file);
    // Points the printer at the chosen, prepared PDF file and remembers its folder.
    void usePdfFile(const QString &file);
    void releasePrinter();
    static void fileError(const QString &file);
    static void writeError(const QString &file, const QString &reason);
    QString m_pictureDir;
    // Said once a run: the first page picture that could not be written.
    void pictureError(const QString &reason);
    bool m_pictureErrorShown = false;
    // Measured boxes on the device last measured: the test text's per font, asked before every
    // cell, and short texts', which lists measure in every row and pass (a count, a time).
    struct TextBoxKey {
        QFont font;
        QRect rect;
        int flags;
        Qt::LayoutDirection direction;
        QString text;
        bool operator==(const TextBoxKey &o) const
        {
            return flags == o.flags && direction == o.direction && rect == o.rect && text == o.text &&
                   font == o.font;
        }
    };
    friend uint qHash(const TextBoxKey &key, uint seed);
    // Empties both stores when the painter draws on another device than before.
    void followMeasuringDevice(QPainter &painter) const;
    mutable const QPaintDevice *m_lineBoxDevice = nullptr;
    mutable QSize m_lineBoxDpi;
    mutable int m_lineBoxDeviceType = 0;
    mutable QHash<QFont, QRect> m_lineBoxes;
    static constexpr int MostKeptTextBoxes = 8192;
    mutable QCache<TextBoxKey, QRect> m_textBoxes{MostKeptTextBoxes};
    std::unique_ptr<CWkPdfFile> m_pdfFile; // the PDF this run writes, under a temporary name until it ends
    std::unique_ptr<PdfPhotoPass> m_photoPass;
    bool m_cursorSet = false;
};
