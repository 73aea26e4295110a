#pragma once

#include "printing/cwkprintout.h"

#include <QList>
#include <QString>
#include <QVector>

// The empty daily report form, filled in by hand on site: an info line and one ruled block
// per report section, in report order, over as many pages as the blocks need.
class CWkPrintoutFormblatt : public CWkPrintout
{
    Q_OBJECT
public:
    explicit CWkPrintoutFormblatt(QObject *parent);

    bool init(Output o, const QString &path, bool ask) override;
    // Printer (false) or PDF file (true), each after its dialog.
    void print(bool pdf);
    // The same run on any output; ask shows the dialog.
    void print(Output o, const QString &path, bool ask);

    // The index of the first block of every page. A block goes on the current page when it
    // fits below what is there, and always when the page has none yet, so a page never
    // stays empty; counting and drawing both use this.
    static QVector<int> page_starts(int blocks, int infoHeight, int blockHeight, int lineHeight,
                                    int bodyHeight);
    int page_count(QPainter &painter) const;
    void compute_block_dy(QPainter &painter);
    void compute_info_dy(QPainter &painter);
    void draw_info(QPainter &painter);
    void draw_block(QPainter &painter, int x, int y, int index);
    // Draws the info line and the blocks of the page that starts at index; advances index.
    bool print_contents(QPainter &painter, int &index);

    static constexpr int ColumnGap = 150;

    int infoHeight = 0;
    int blockHeight = 0;
    int lineHeight = 0;
    QList<QString> blockHeadings;
    int columnWidth = 0;
    int leftColumnX = 0;
    int rightColumnX = 0;
    QString reportNumberLabel;
    QString pageLabel;
    QString inspectionDateLabel;

private:
    QVector<int> m_pageStarts;
};
