#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

// "Druck-Ansicht": pages through the preview pictures of a printout. Deletes the
// picture files when it is destroyed.
class CWkPrintPreview : public QDialog
{
    Q_OBJECT
public:
    CWkPrintPreview(QWidget *parent, const QStringList &files);
    ~CWkPrintPreview() override;

    void display(int i);
    int currentIndex() const { return current; }

    QStringList files;
    QScrollArea *scrollArea = nullptr;
    QLabel *pageLabel = nullptr;
    QPushButton *previousButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *okButton = nullptr;
    int current = 0;

public slots:
    void next();
    void previous();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
