#pragma once

#include "printing/cphoto.h"
#include "printing/ctext.h"
#include "printing/cwkprintout.h"
#include "printing/cwkprintpicture.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

using CCell = QList<CText>;
using CColumn = QList<CCell>;

// The printed daily report: every report laid out twice (counting, then drawing) as one
// stream of section tables under an info block on every page. The working-hours and
// equipment printouts derive from it and start their pages their own way (next_page).
class CWkPrintoutReport : public CWkPrintout
{
    Q_OBJECT
public:
    enum Alignment { AlignEqual = 0, AlignFitLeft = 1, AlignFitRight = 2, AlignFirstWide = 3 };

    CWkPrintoutReport(QObject *parent, const QList<int> &reportIds);

    // --- run (cwkprintoutreport.cpp) ---
    // False when nothing was written: no reports, set-up cancelled or output not writable.
    bool print(Output output, const QString &path, bool ask);
    void print_document(QPainter &painter);
    bool init(Output output, const QString &path, bool ask) override;
    void measure_metrics(QPainter &painter);

    // --- section data (sections/) ---
    void get_progress(int id, CColumn &column) const;
    void get_incidents(int id, CColumn &column) const;
    void get_interventions(int id, CColumn &column) const;
    void get_anonymous_defects(int id, CColumn &column) const;
    void get_tests(int id, CColumn &column) const;
    void get_notice(int id, CColumn &column) const;
    void get_sample(int id, CColumn &column) const;
    bool get_printStatus4Notice(int id) const;
    bool get_printStatus4TelephoneNotice(int id) const;

    static QString reformat_time(const QString &time);
    QString get_report_number() const;
    QString get_inspection_datime() const;
    void get_weather(int id, CColumn &column) const;

    void get_attendee(int id, CColumn &companies, CColumn &texts) const;
    void get_acceptance(int id, CColumn &companies, CColumn &texts) const;
    void get_tasks(int id, int type, CColumn &companies, CColumn &texts) const;
    void get_concerns(int id, CColumn &companies, CColumn &texts) const;

    void get_materials(int id, CColumn &column) const;
    void get_advantage(int id, CColumn &companies, CColumn &descriptions, CColumn &dates) const;
    void get_invalidities(int id, CColumn &companies, CColumn &descriptions, CColumn &dates) const;
    void get_defects(int id, CColumn &companies, CColumn &descriptions, CColumn &dates) const;
    QString reformatDate4Delays(const QString &date) const;
    QString reformatDate4Deficiencies(const QString &date) const;
    int get_documents(int id, CColumn &numbers, CColumn &dates, CColumn &handovers) const;
    void get_telephone_notice(int id, CColumn &companies, CColumn &descriptions, CColumn &times) const;
    void get_measures(int id, CColumn &measures, CColumn &times) const;
    int get_workforce(int id, CColumn &company, CColumn &persons, CColumn &types, CColumn &times,
                      CColumn &breaks, CColumn &hours, double &manHours) const;
    void get_equipment(int id, CColumn &equipment, CColumn &times, CColumn &remarks, int &operating,
                       int &down) const;

    // The one-line texts of the sections above.
    static QString material_line(const QString &material, const QString &quantityText, double quantity,
                                 const QString &unit, const QString &process, const QString &company,
                                 const QString &temperature, const QString &conditions,
                                 const QString &workflow, const QString &note);
    static QString defect_description(const QString &room, const QString &roomBookNumber, int photos,
                                      const QString &description);
    static QString time_span(const QString &from, const QString &to);
    // The equipment headline's sums of operating and down minutes.
    static QString equipment_sums(int operating, int down);
    // "h:mm", with "-" before a negative duration.
    static QString duration(int minutes);

    // --- page flow (layout/pageflow.cpp) ---
    void first_page(QPainter &painter);
    // The one page change of every table and cell; derived printouts start their pages here.
    virtual void next_page(QPainter &painter);
    void draw_info(QPainter &painter, int top);
    QString get_page_number() const;
    void draw_separator(QPainter &painter, int unused = 0);
    bool is_empty(const CColumn &column) const;
    void map2data(const QMap<int, CCell> &map, CColumn &column) const;

    // --- cells and rows (layout/cells.cpp) ---
    QRect cell_rect(QPainter &painter, const QFont &font, int width, const CCell &cell);
    QRect cell_rect(QPainter &painter, const QFont &font, const QRect &measure, const CCell &cell,
                    int flags = TableFlags);
    int draw_cell(QPainter &painter, const QFont &font, const QPoint &pos, int width, const CCell &cell,
                  int breakLines, int flags, bool fixedFont);
    // The cells of one row side by side from top on the current page, each going on over the
    // next pages when it does not fit; the row's end on its last page. ended, if given, is called
    // on every page of the row that a cell ends on, before the page turns, with each cell's end
    // there (the row's top on that page for the others) and that top. On every page the row goes
    // on from, the vertical rules at rules are drawn down to the page's foot, on its first page
    // from ruleTop; the caller draws them on the row's last page.
    using CellsEnded = std::function<void(const QList<int> &ends, int rowTop)>;
    int drawCells(QPainter &painter, const QFont &font, int top, const QList<int> &xs,
                  const QList<int> &widths, const QList<CCell> &cells, const QList<int> &flags,
                  const QList<bool> &fixedFont, const CellsEnded &ended = nullptr,
                  const QList<int> &rules = {});
    int draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2, int w2,
                 const CCell &c2, int breakLines);
    int draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2, int w2,
                 const CCell &c2, int x3, int w3, const CCell &c3, int breakLines);
    int draw_row(QPainter &painter, const QFont &font, int x1, int w1, const CCell &c1, int x2, int w2,
                 const CCell &c2, int x3, int w3, const CCell &c3, int x4, int w4, const CCell &c4,
                 int breakLines);

    // --- page-break rules (layout/pagebreakrules.cpp) ---
    bool checkCell4OrphanLines(QPainter &painter, const QFont &font, const QPoint &pos, int width,
                               const CCell &cell);
    int checkCell4WidowLines(QPainter &painter, const QFont &font, const QPoint &pos, int width,
                             const CCell &cell);
    bool checkRow4FormFeed(QPainter &painter, const QFont &font, const QList<int> &widths,
                           const QList<CCell> &cells);
    bool checkRow4OrphanLines(QPainter &painter, const QFont &font, const QList<int> &widths,
                              const QList<CCell> &cells);
    int checkRow4WidowLines(QPainter &painter, const QFont &font, const QList<int> &widths,
                            const QList<CCell> &cells);

    // --- section tables (layout/sectiontables.cpp) ---
    bool draw_table(QPainter &painter, const CCell &headline, const CColumn &column);
    bool draw_table(QPainter &painter, const CCell &headline, const CColumn &c1, const CColumn &c2,
                    Alignment alignment);
    int draw_table(QPainter &painter, const CCell &headline, const CColumn &c1, const CColumn &c2,
                   const CColumn &c3, double f1, double f2, double f3);
    bool draw_table(QPainter &painter, const CCell &headline, const CColumn &c1, const CColumn &c2,
                    const CColumn &c3, const CColumn &c4, Alignment alignment);
    int drawTable4ThreeColumns(QPainter &painter, const QString &headline, const QString &note,
                               const CColumn &c1, const CColumn &c2, const CColumn &c3, double f1, double f2,
                               double f3);

    // --- workforce and equipment tables (layout/workforcetables.cpp) ---
    QRect cellRect4Workforce(QPainter &painter, const QFont &font, int width, const CCell &cell, int flags);
    bool draw_table4Workforce(QPainter &painter, const CCell &headline, const CColumn &company,
                              const CColumn &persons, const CColumn &types, const CColumn &times,
                              const CColumn &breaks, const CColumn &hours);
    bool draw_table4Equipment(QPainter &painter, const CCell &headline, const CColumn &equipment,
                              const CColumn &times, const CColumn &remarks);
    // The flags a row's cells are drawn with in columns at xs of these widths: each cell's own
    // where its lines stay clear of the neighbouring column (into the gap is as before), else
    // wrapped within its column, a word wider than it broken. height, if given, is the row's
    // height drawn with them (each cell measured once where its flags stay).
    QList<int> fittedFlags(QPainter &painter, const QList<CCell> &cells, const QList<int> &xs,
                           const QList<int> &widths, const QList<int> &flags, int *height = nullptr);
    // The company column of the workforce table: the room the other columns leave it, never
    // less than MinCompanyWidth; the widths of the other five shrink when they would push the
    // table past width.
    static int workforceCompanyWidth(int width, int gap, int widest, QList<int> &others);
    static constexpr int MinCompanyWidth = 150;
    // Equipment, times and remarks widths in w with gaps g; t is the widest times cell and
    // e1 to e3 tell which columns are empty.
    static void equipmentWidths(int w, int g, int t, bool e1, bool e2, bool e3, bool showEmpty, int &w1,
                                int &w2, int &w3);

    // The three-column widths in avail; false when the widest words do not fit side by side.
    static bool threeColumnWidths(int avail, int m1, int m2, int m3, double f1, double f2, double f3, int &w1,
                                  int &w2, int &w3);

    // --- photo notes and albums (photos/) ---
    // The report's photos of kinds 1 to 5 by group, in position order; refills photoIds1..5.
    void get_photos_info(int id, CPhotoMap &group1, CPhotoMap &group2, CPhotoMap &group3, CPhotoMap &group4,
                         CPhotoMap &group5);
    // "(siehe Foto)", "(siehe n Fotos)" or "" for the group of the kind.
    static QString getImagesCountText(const CPhotoMap &group, int kind);
    // Loads a photo and appends its caption lines. The lines come even when the picture does
    // not decode (the result is then false), so the photo keeps its place in the album.
    // The photo's picture (decoded only when drawn) and its caption lines; true when the picture
    // is readable.
    // With bytes the photo's bytes are read into it (its memory used again from photo to photo).
    bool get_photo(int photoId, CWkPrintPicture &picture, QList<CText> &texts,
                   QByteArray *bytes = nullptr) const;
    bool getDfcyImage(int photoId, CWkPrintPicture &picture, QList<CText> &texts,
                      QByteArray *bytes = nullptr) const;
    // One album: every page on a page of its own, the title above the first page's photos.
    void drawAlbum(QPainter &painter, const CPhotoMap &group, const QString &title);
    int drawAlbumTitle(QPainter &painter, const QString &title);
    void draw_photo_page1(QPainter &painter, int pattern, const QList<CPhoto> &photos, int group,
                          int titleHeight);
    void draw_photo_page10(QPainter &painter, int pattern, const QList<CPhoto> &photos, int group,
                           int titleHeight);
    void draw_cell(QPainter &painter, const QRect &rect, const QString &text);
    // Photos whose picture could not be read in this run; warned about once at its end.
    int unreadablePhotos = 0;

    // --- run over several reports ---
    // Called before each report with its index and the count; false cancels the run, which
    // then leaves no file and opens nothing.
    std::function<bool(int done, int total)> progress;
    // True when the last print was cancelled through progress.
    bool cancelled = false;

    static const QString TimeFormat; // "hh:mm"
    static constexpr int MaxPersonTypeStringLength = 25;
    static constexpr int TableFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;

    QList<int> reportIds;
    int currentReportId = -1;
    int gapWidth = 0;
    int halfGapWidth = 0;
    int lineHeight = 0;
    int halfLineHeight = 0;
    int headlineWidth = 0;
    QFont headlineFont;
    QFont smallFont;
    bool drawing = false;
    bool groupPrinted = false;
    bool continued = false;
    int y = 0;
    int infoHeight = 0;
    // The number and inspection line at the top of every page, read once per report.
    int infoReportId = -1;
    QString infoNumber, infoInspection;
    int ruleTop = 0;
    int ruleBottom = 0;
    QSet<int> photoIds1, photoIds2, photoIds3, photoIds4, photoIds5;

protected:
    // Closes the current page (its foot unless drawn already) and opens the next one.
    void turn_page(QPainter &painter, bool drawFoot = true);
    // Pages of the lists that carry only a title line above their body (equipment, working hours).
    void firstTitledPage(QPainter &painter, const QString &title);
    void nextTitledPage(QPainter &painter, const QString &title, bool drawFoot);
    // Vertical rules at rules from top to bottom, on the whole page.
    void drawRules(QPainter &painter, const QList<int> &rules, int top, int bottom);
    // The rules above a workforce row's persons and hours totals, for the cells that end on the
    // page where the row's cells were drawn from top (a cell ending elsewhere ends at top); the
    // end of the row's cells there.
    // A total wrapped in a squeezed column ends lifts[c] lower than on one line: its rule stays
    // above it. A person type that wraps (its column from wrappedTypeFrom) gets a rule of its
    // own and takes part in the row's end.
    int drawSumRules(QPainter &painter, const QList<CCell> &cells, const QList<int> &bottoms, int top,
                     double threshold, int personsFrom, int personsTo, int hoursFrom, int hoursTo,
                     const QList<int> &lifts = {}, int wrappedTypeFrom = 0);
    // For each cell drawn with fitted flags in place of its column's, how much higher its total,
    // the last paragraph, is wrapped than on one line; 0 for the others.
    QList<int> totalLifts(QPainter &painter, const QList<CCell> &cells, const QList<int> &widths,
                          const QList<int> &flags, const QList<int> &fitted);

    // Layout state that the widow rules save around a simulated flow.
    struct LayoutState {
        int y, page, infoHeight, ruleTop, ruleBottom, pageTop;
        bool continued, drawing, groupPrinted;
    };
    LayoutState saveLayout() const;
    void restoreLayout(const LayoutState &state);

    // First free y below the info block of the current page: a paragraph starting here has the
    // whole body and is split by lines rather than moved again.
    int pageTop = 0;
    // The height a page holds below its info block or title line.
    int pageRoom() const { return bodyBottom - pageTop + 1; }
    // The height of a row's cells measured with their flags, the tallest of them.
    int measureRow(QPainter &painter, const QList<CCell> &cells, const QList<int> &widths,
                   const QList<int> &flags);
    // Whether a row that runs over pages has room to begin at top: two lines, and the first
    // paragraph of each cell unless that one is taller than a page and split by lines anyway.
    bool rowBeginsAt(QPainter &painter, int top, const QList<CCell> &cells, const QList<int> &widths,
                     const QList<int> &flags);
    // Word-wrap flags of the table being drawn; a section that fits nowhere breaks words anywhere.
    int wrapFlags = TableFlags;
    // Pixels of the photo being drawn, reused from photo to photo.
    std::vector<uchar> pictureScratch;
    // The bytes of a page's photos, one array per place on the page, kept for the run.
    QVector<QByteArray> photoBytes;

private:
    void drawTitleLine(QPainter &painter, const QString &title);
    struct RowFlow;
    int flowRow(QPainter &painter, const QFont &font, const QList<int> &xs, const QList<int> &widths,
                const QList<CCell> &cells, int breakLines, RowFlow *stats);
    struct CellFlow;
    // Set while drawCells lays out a cell of a row: its page turns are only counted, and it draws
    // on the row's page shown alone; the last cell going on turns the pages after that one.
    struct RowPages {
        int shown = 0;
        int reached = 0;
        bool draw = false;
        bool last = false;
        QList<int> rules;
    };
    // The vertical rules of a row on a page it goes on from: from top down to the page's foot.
    void drawRulesToFoot(QPainter &painter, const QList<int> &rules, int top);
    RowPages *m_rowPages = nullptr;
    int flowCell(QPainter &painter, const QFont &font, const QPoint &pos, int width, const CCell &cell,
                 int breakLines, int flags, bool fixedFont, CellFlow *stats);
    void close_rules(QPainter &painter, const QList<int> &xs);
    // Width of the widest word of the column in the contents font.
    int widestWord(QPainter &painter, const CColumn &column);
    // Breaks words anywhere for the rest of a table when one is wider than its column, so
    // nothing is cut at the column's edge; restores the wrapping when the table is done.
    class BreakOverlongWords
    {
    public:
        BreakOverlongWords(CWkPrintoutReport &report, QPainter &painter,
                           const QList<const CColumn *> &columns, const QList<int> &widths);
        ~BreakOverlongWords() { m_report.wrapFlags = m_saved; }
        BreakOverlongWords(const BreakOverlongWords &) = delete;
        BreakOverlongWords &operator=(const BreakOverlongWords &) = delete;

    private:
        CWkPrintoutReport &m_report;
        int m_saved;
    };
    // A headline with a word that would reach into the table breaks it inside the headline
    // column: the flags it is drawn with; height is its height drawn so.
    int headlineFlags(QPainter &painter, const CCell &headline, int *height);
    int drawRows(QPainter &painter, const CCell &headline, const QList<CColumn> &columns,
                 const QList<int> &xs, const QList<int> &widths, bool twoColumnRules);
    // Lines of a measured paragraph: its height over the font's line spacing, as a wrapped
    // paragraph's lines are closer than the height of a single line.
    int lineCount(QPainter &painter, int height) const;
    QStringList paragraphLines(QPainter &painter, int width, const QString &paragraph) const;
    void companySection(const QString &function, const QString &table, const QString &textColumn,
                        const QString &typeCondition, int type, bool format2, bool smallText, int id,
                        CColumn &companies, CColumn &texts) const;
    void progressSection(const QString &function, int type, bool delays, int id, CColumn &companies,
                         CColumn &descriptions, CColumn &dates) const;
    // Whether a workforce or equipment table is left out: nothing to show, and empty sections not shown.
    bool tableLeftOut(const QList<CColumn> &columns) const;
    // Headline of a workforce or equipment table whose rows have these widths and flags; its rows.
    int tableStart(QPainter &painter, const CCell &headline, const QList<CColumn> &columns,
                   const QList<int> &xs, const QList<int> &widths, const QList<int> &flags, int &headBottom);
    int tableEnd(int headBottom);
    // Starts a row of this height on the next page when it does not fit whole.
    void keepRowWhole(QPainter &painter, int height, bool first);
    void endRow(QPainter &painter, int bottom, int x1, int width, bool last);
    void freeText(const QString &function, const QString &column, int id, CColumn &out) const;
    bool entryFlag(const QString &function, const QString &column, int id) const;
};
