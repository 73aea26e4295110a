#pragma once

#include "printing/cwkprintout.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QVector>

// The persons and then the companies of the document as address blocks: a grey head band
// with type, company and name, a rule, street and postcode-city beside four contact lines.
class CWkPrintFirmList : public CWkPrintout
{
    Q_OBJECT
public:
    explicit CWkPrintFirmList(QObject *parent);

    bool init(Output o, const QString &path, bool ask) override;
    bool read_data();
    void compute_block_metrics(QPainter &painter, const QList<QVector<QString>> &pageRows, int &width1,
                               int &width2, int &boldHeight, int &normalHeight);
    void print_page(const QList<QVector<QString>> &pageRows, QPainter &painter);
    void compute_block_height(QPainter &painter);
    void print(bool pdf, const QString &fileName);
    // The same run on any output; ask shows the dialog.
    void print(Output o, const QString &fileName, bool ask);

    // Column widths for the widest texts m1 to m3 in a text width of width with two gaps:
    // the initial split while everything fits it, else widened to the texts.
    static void column_widths(int width, int gap, int m1, int m2, int m3, int &w1, int &w2, int &w3);
    // Blocks per page: at least one, however large the block.
    static int rows_per_page(int bodyHeight, int blockHeight);

    static const QColor FillColor;

    QFont boldFont;
    QFont normalFont;
    int column1Width = 0;
    int column2Width = 0;
    int column3Width = 0;
    int blockHeight = 0;

private:
    static QString nameText(const QVector<QString> &row);
    static QString cityText(const QVector<QString> &row);
    QStringList contactLines(const QVector<QString> &row) const;
};
