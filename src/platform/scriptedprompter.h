#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QQueue>
#include <QVariant>

// A prompter for tests: answers come from a queue, everything shown is logged.
// An unscripted message returns its default button (or the first of Ok/Yes/Save
// offered), an unscripted file dialog returns an empty path (cancel).
class ScriptedPrompter : public Prompter
{
public:
    struct Entry {
        Kind kind;
        QString title;
        QString text;
        QString informativeText = QString();
        QStringList buttons = QStringList();
    };

    ScriptedPrompter();  // installs itself
    ~ScriptedPrompter() override; // restores the widget prompter

    void answer(QMessageBox::StandardButton button) { m_answers.enqueue(QVariant(int(button))); }
    void answerText(const QString &text) { m_answers.enqueue(QVariant(text)); }
    // Answers the next choose() with the button of this index.
    void answerChoice(int index) { m_answers.enqueue(QVariant(QVariantList{index})); }
    // The filter the next save dialog reports as chosen; its offered filters are logged as
    // the entry's informative text.
    void answerFilter(const QString &filter) { m_filter = filter; }

    const QList<Entry> &log() const { return m_log; }
    void clear() { m_log.clear(); m_answers.clear(); }
    int count(Kind kind) const;
    // Texts of all shown messages, one per entry, for failure output.
    QString dump() const;
    bool hasText(const QString &part) const;

    QMessageBox::StandardButton message(Kind kind, QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                            QString *selectedFilter, QFileDialog::Options options) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                            QString *selectedFilter, QFileDialog::Options options) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override;
    QString getItem(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                    int current, bool *ok) override;
    QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                    bool *ok) override;
    int choose(Kind kind, QWidget *parent, const QString &title, const QString &text,
               const QString &informativeText, const QStringList &buttons, int defaultIndex) override;
    // Logged as a Notice entry; nothing is shown.
    std::unique_ptr<NoticeHandle> showNotice(QWidget *parent, const QString &title, const QString &text) override;

private:
    QString nextText(Kind kind, const QString &title, const QString &text, bool *ok);

    QQueue<QVariant> m_answers;
    QList<Entry> m_log;
    QString m_filter;
};
