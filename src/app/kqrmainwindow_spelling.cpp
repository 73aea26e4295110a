/*
 * Switches spell checking on and off, keeps the command's text in step with the checker's state,
 * stores that state in QSettings and starts the spelling dialog on the focused text edit. Each
 * change of state is followed by rehighlightAllSpellCheckerWidgets, so the edits connected to it
 * redraw their marks.
 */
#include "app/kqrmainwindow.h"

#include "platform/prompter.h"
#include "text/kqrspellchecker.h"
#include "text/kqrspellcheckercompletertextedit.h"
#include "text/kqrspellcheckertextedit.h"

#include <QApplication>
#include <QSettings>

void KQRMainWindow::showSpellCheckingState()
{
    // Without a loaded checker the command offers to switch on, the same text it shows while
    // checking is off.
    ui.actionStartSpellChecking->setText(spellChecker && spellChecker->active()
                                             ? tr("Rechtschreibprüfung aus")
                                             : tr("Rechtschreibprüfung ein"));
}

void KQRMainWindow::spellCheckerChanged()
{
    showSpellCheckingState();
    emit rehighlightAllSpellCheckerWidgets();
}

void KQRMainWindow::on_actionStartSpellChecking_triggered()
{
    if (!spellChecker) {
        Prompter::critical(this, tr("Fehler"), tr("Das Modul Rechtschreibprüfung ist nicht geladen!"));
        ui.actionStartSpellChecking->setText(tr("Rechtschreibprüfung ein"));
        return;
    }
    spellChecker->setActive(!spellChecker->active());
    showSpellCheckingState();
    // Written after the toggle, so the stored value is the new state.
    QSettings().setValue(KQRSpellChecker::ActiveSettingsKey, spellChecker->active());
    emit rehighlightAllSpellCheckerWidgets();
}

void KQRMainWindow::on_actionStartSpellCheckerDialog_triggered()
{
    QWidget *focused = QApplication::focusWidget();
    QObject *target = nullptr;
    if (auto *e = qobject_cast<KQRSpellCheckerCompleterTextEdit *>(focused))
        target = e;
    else if (auto *e = qobject_cast<KQRSpellCheckerTextEdit *>(focused))
        target = e;
    if (!target) {
        Prompter::information(this, tr("Rechtschreibprüfung"),
                              tr("keine Rechtschreibprüfung für das aktive Eingabefeld möglich!"));
        return;
    }
    // A connection made for this one emit reaches only the focused edit; with both objects in the
    // GUI thread the slot runs inside the emit, before the disconnect removes the connection
    // again.
    const QMetaObject::Connection c =
        connect(this, SIGNAL(signal_startSpellCheckerDialog()), target, SLOT(slot_checkSpelling()));
    emit signal_startSpellCheckerDialog();
    disconnect(c);
}
