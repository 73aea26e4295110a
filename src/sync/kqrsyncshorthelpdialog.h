#pragma once

#include <QDialog>

class QTextEdit;

// Shows one of the two short guides to synchronising with another device.
class KQRSyncShortHelpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KQRSyncShortHelpDialog(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

    static QString mobileText();
    static QString notebookText();

public slots:
    void closeClicked();

private:
    QTextEdit *view = nullptr;
};
