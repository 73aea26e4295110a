#include "platform/prompter.h"

#include <QInputDialog>
#include <QPointer>
#include <QPushButton>

namespace {
Prompter *g_current = nullptr;

Prompter *widgetPrompter()
{
    static WidgetPrompter prompter;
    return &prompter;
}
} // namespace

Prompter *Prompter::instance()
{
    return g_current ? g_current : widgetPrompter();
}

void Prompter::setInstance(Prompter *p)
{
    g_current = p;
}

QMessageBox::StandardButton Prompter::information(QWidget *parent, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons)
{
    return instance()->message(Information, parent, title, text, buttons, QMessageBox::NoButton);
}

QMessageBox::StandardButton Prompter::warning(QWidget *parent, const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return instance()->message(Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompter::critical(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons)
{
    return instance()->message(Critical, parent, title, text, buttons, QMessageBox::NoButton);
}

QMessageBox::StandardButton Prompter::question(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return instance()->message(Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton WidgetPrompter::message(Kind kind, QWidget *parent, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    switch (kind) {
    case Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    case Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    default:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
}

QString WidgetPrompter::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter,
                                        QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString WidgetPrompter::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter,
                                        QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString WidgetPrompter::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                             QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

QString WidgetPrompter::getItem(QWidget *parent, const QString &title, const QString &label,
                                const QStringList &items, int current, bool *ok)
{
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

QString WidgetPrompter::getText(QWidget *parent, const QString &title, const QString &label,
                                const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

bool Prompter::confirm(Kind kind, QWidget *parent, const QString &title, const QString &text, const QString &,
                       const QString &)
{
    return message(kind, parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

void Prompter::showNotice(QWidget *, const QString &, const QString &) {}

bool WidgetPrompter::confirm(Kind kind, QWidget *parent, const QString &title, const QString &text,
                             const QString &acceptText, const QString &rejectText)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(kind == Warning    ? QMessageBox::Warning
                : kind == Critical ? QMessageBox::Critical
                : kind == Question ? QMessageBox::Question
                                   : QMessageBox::Information);
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.addButton(rejectText, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.exec();
    return box.clickedButton() == accept;
}

void WidgetPrompter::showNotice(QWidget *parent, const QString &title, const QString &text)
{
    static QPointer<QMessageBox> notice;
    if (text.isEmpty()) {
        delete notice.data();
        return;
    }
    if (!notice) {
        notice = new QMessageBox(parent);
        // Without this Qt adds an OK button to a box that has none.
        notice->setStandardButtons(QMessageBox::NoButton);
    }
    notice->setWindowTitle(title);
    notice->setText(text);
    notice->show();
}
