#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// Every modal question, message box and file dialog of the program goes through the
// current prompter, so tests can answer them from a script and read back what was shown.
class Prompter
{
public:
    enum Kind { Information, Warning, Critical, Question, OpenFile, SaveFile, Directory, Item, Text, Notice };

    virtual ~Prompter() = default;

    virtual QMessageBox::StandardButton message(Kind kind, QWidget *parent, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr,
                                    QFileDialog::Options options = {}) = 0;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr,
                                    QFileDialog::Options options = {}) = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                         QFileDialog::Options options = QFileDialog::ShowDirsOnly) = 0;
    // Returns the chosen item; ok is false when cancelled.
    virtual QString getItem(QWidget *parent, const QString &title, const QString &label,
                            const QStringList &items, int current, bool *ok) = 0;
    virtual QString getText(QWidget *parent, const QString &title, const QString &label,
                            const QString &text, bool *ok) = 0;
    // A message with buttons of our own wording; returns the index of the chosen button,
    // -1 when the box was closed without one.
    virtual int choose(Kind kind, QWidget *parent, const QString &title, const QString &text,
                       const QString &informativeText, const QStringList &buttons, int defaultIndex) = 0;

    // A box without buttons that stays up while long work runs; it goes when the
    // returned object is destroyed.
    class NoticeHandle
    {
    public:
        virtual ~NoticeHandle() = default;
    };
    virtual std::unique_ptr<NoticeHandle> showNotice(QWidget *parent, const QString &title,
                                                     const QString &text) = 0;

    // Shortcuts for the four message kinds.
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                       QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The prompter in use; a widget prompter unless a test installed another one.
    static Prompter *instance();
    // Installs p (not owned); nullptr restores the widget prompter.
    static void setInstance(Prompter *p);
};

// Shows the real Qt dialogs.
class WidgetPrompter : public Prompter
{
public:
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
    std::unique_ptr<NoticeHandle> showNotice(QWidget *parent, const QString &title, const QString &text) override;
};
