#pragma once

#include <QLineEdit>

class QToolButton;
class KQRCompleter;

// A one-line field that offers the texts entered earlier into it.
class KQRCompleterLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KQRCompleterLineEdit(QWidget *parent = nullptr);

    void setCompleterData(int registerIndex, const QString &table, const int &tableId, const QString &field,
                          const int &columnId);
    // Builds the completer from the stored data, or none when the list is switched off.
    void createCompleter();
    void setOwnCompleter(KQRCompleter *completer);
    KQRCompleter *ownCompleter() const { return m_completer; }
    QToolButton *completerButton() const { return m_button; }
    void enableCompleter(bool on);

public slots:
    void insertCompletion(const QString &display);
    void on_toolButtonCompleter_clicked(bool checked = false);

signals:
    void updateCompleter(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_button;
    int m_registerIndex = -1;
    QString m_tableTitle;
    int m_tableId = -1;
    QString m_fieldTitle;
    int m_columnId = -1;
    KQRCompleter *m_completer = nullptr;
};
