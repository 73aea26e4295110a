/*
 * Routes every modal dialog through one replaceable prompter. The static shortcuts call
 * instance(), which returns the installed test prompter or a function-local WidgetPrompter.
 * WidgetPrompter forwards each call to the matching QMessageBox, QFileDialog or QInputDialog
 * function. choose builds its own box with custom button texts and reports the clicked index.
 * showNotice returns a handle whose lifetime keeps a buttonless box on screen.
 */
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QPushButton>

namespace {
// Not owned: whoever installs a prompter resets this before destroying it, as ScriptedPrompter's
// destructor does.
Prompter *g_current = nullptr;

Prompter *widgetPrompter()
{
    // Built on the first call that finds no installed prompter, and kept until program exit.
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
    // information and critical pass NoButton as the default, so Qt picks the default button
    // itself.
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
    // Information and any other Kind handed in here, such as OpenFile, are shown as an information
    // box.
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
    // The false keeps the combo box non-editable, so the user can pick only from items.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

QString WidgetPrompter::getText(QWidget *parent, const QString &title, const QString &label,
                                const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

int WidgetPrompter::choose(Kind kind, QWidget *parent, const QString &title, const QString &text,
                           const QString &informativeText, const QStringList &buttons, int defaultIndex)
{
    // A stack box run with exec blocks until it closes, so clickedButton can be read afterwards.
    QMessageBox box(parent);
    switch (kind) {
    case Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Question:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(informativeText);
    QList<QAbstractButton *> added;
    for (int i = 0; i < buttons.size(); ++i) {
        // The first button accepts, the others reject; the order stays as given.
        added << box.addButton(buttons.at(i), i == 0 ? QMessageBox::YesRole : QMessageBox::NoRole);
    }
    // An out-of-range index, such as -1, or 2 with two buttons, leaves the default button to Qt.
    if (defaultIndex >= 0 && defaultIndex < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added.at(defaultIndex)));
    box.exec();
    // added keeps the order of buttons, so its index is the caller's index: with buttons "Keep"
    // and "Discard", a click on Discard gives 1. When the box closes without a click,
    // clickedButton is null and indexOf gives -1.
    return added.indexOf(box.clickedButton());
}

namespace {
// RAII wrapper: the box is shown while the handle lives and hidden when it is destroyed.
class WidgetNotice : public Prompter::NoticeHandle
{
public:
    WidgetNotice(QWidget *parent, const QString &title, const QString &text)
    {
        // Parented to the caller's widget, but removed explicitly by the destructor rather than
        // left to the parent.
        m_box = new QMessageBox(parent);
        m_box->setIcon(QMessageBox::Information);
        m_box->setWindowTitle(title);
        m_box->setText(text);
        // With no buttons there is nothing to click, so the box stays until its handle goes.
        m_box->setStandardButtons(QMessageBox::NoButton);
        // ApplicationModal keeps the user out of every other window while the work runs.
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->show();
        // Let the box paint before the caller blocks the event loop with its work.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WidgetNotice() override
    {
        // hide takes the box off screen at once, while deleteLater defers the deletion until
        // control returns to the event loop.
        m_box->hide();
        m_box->deleteLater();
    }

private:
    QMessageBox *m_box;
};
} // namespace

std::unique_ptr<Prompter::NoticeHandle> WidgetPrompter::showNotice(QWidget *parent, const QString &title,
                                                                   const QString &text)
{
    // Ownership passes to the caller; the box stays up exactly as long as the returned pointer
    // lives.
    return std::make_unique<WidgetNotice>(parent, title, text);
}
