#pragma once

#include <QList>
#include <QPicture>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

// One recorded A4 page on a white sheet of 630 x 891 pixels.
class KQRPrintPreviewA4PageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KQRPrintPreviewA4PageWidget(QWidget *parent = nullptr);
    void setDisplayPicFile(const QString &path);
    QSize sizeHint() const override;
    const QPicture &currentPicture() const { return picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPicture picture;
};

// Pages of a print run, one at a time, with previous and next buttons.
class KQRPrintPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KQRPrintPreviewWidget(QWidget *parent = nullptr);
    void setPreviewFiles(const QList<QString> &files);
    void displayPage(int index);

    int currentPageIndex() const { return currentPage; }
    QLabel *pageLabel() const { return labelPage; }
    KQRPrintPreviewA4PageWidget *sheet() const { return pageWidget; }

private slots:
    void on_pushButtonNext_clicked();
    void on_pushButtonPrev_clicked();

private:
    QList<QString> files;
    int currentPage = -1;
    QLabel *labelPage;
    QScrollArea *scrollArea;
    KQRPrintPreviewA4PageWidget *pageWidget;
};
