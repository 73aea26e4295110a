#pragma once

#include <QTextEdit>

class QToolButton;
class KQRCompleter;

// A multi-line field that offers the texts entered earlier into it.
class KQRCompleterTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit KQRCompleterTextEdit(QWidget *parent = nullptr);
    ~KQRCompleterTextEdit() override;

    // Takes c (owned from now on); the previous completer is only disconnected.
    void setCompleter(KQRCompleter *c);
    KQRCompleter *completer() const { return m_completer; }
    QToolButton *completerButton() const { return m_button; }
    void enableCompleter(bool on);
    QString textUnderCursor() const;

public slots:
    void insertCompletion(const QString &display);
    void on_toolButtonCompleter_clicked(bool checked = false);
    void checkCursorPosition();

signals:
    void updateCompleter(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int scrollBarAllowance(int extra) const;
    void showPopupAtCursor();

    KQRCompleter *m_completer = nullptr;
    QToolButton *m_button;
};
