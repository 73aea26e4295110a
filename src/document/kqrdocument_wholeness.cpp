// The whole-file check of a large document while it is open, and its working copy made then.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/fileidentity.h"
#include "document/lifecycle/preparedopen.h"
#include "document/lifecycle/wholenesscheck.h"
#include "document/lifecycle/workingcopyfill.h"
#include "platform/prompter.h"

#include <QDir>
#include <QGuiApplication>

QString KQRDocument::damagedFileText(const QString &path, const QString &reason)
{
    return tr("Die Datei\n%1\nist kein Werkolog-Dokument oder beschädigt:\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

void KQRDocument::takeWholenessCheck(PreparedOpen *prepared)
{
    forgetWholeness();
    wholeness_check = std::move(prepared->wholeness);
    wholeness_serial = prepared->wholenessSerial;
    // Answered before the document took it: the answer was posted to a serial not yet ours.
    if (wholeness_check && wholeness_check->isDone())
        wholenessKnown(wholeness_serial);
}

void KQRDocument::wholenessKnown(int serial)
{
    if (serial != wholeness_serial || !wholeness_check)
        return;
    std::unique_ptr<WholenessCheck> check = std::move(wholeness_check);
    QString reason;
    const WholenessCheck::Answer answer = check->answer(&reason);
    takeWholenessAnswer(answer, reason);
}

bool KQRDocument::awaitWholeness()
{
    if (wholeness_check) {
        std::unique_ptr<WholenessCheck> check = std::move(wholeness_check);
        QString reason;
        // No event pass while waiting: the answer's own notice would find the check gone.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const WholenessCheck::Answer answer = check->answer(&reason);
        QGuiApplication::restoreOverrideCursor();
        takeWholenessAnswer(answer, reason);
    }
    return damage_found.isEmpty();
}

bool KQRDocument::awaitOpenWork(QString *damage)
{
    if (awaitWorkingCopy() && awaitWholeness())
        return true;
    *damage = damage_found;
    return false;
}

void KQRDocument::takeWholenessAnswer(int answer, const QString &reason)
{
    if (answer == WholenessCheck::Unknown) {
        wholeness_unknown = true;
    } else if (answer == WholenessCheck::Damaged && damage_found.isEmpty()) {
        damage_found = damagedFileText(filepath, reason);
        // Never from inside whatever asked: the window closes the document when it is free.
        QMetaObject::invokeMethod(this, &KQRDocument::giveUpDamaged, Qt::QueuedConnection);
    }
}

void KQRDocument::giveUpDamaged()
{
    if (!state_valid || damage_found.isEmpty())
        return;
    const QString title = damage_title.isEmpty() ? tr("Datenbankfehler") : damage_title;
    if (DocumentHost::instance()->discardDamagedDocument(title, damage_found))
        return;
    Prompter::warning(DocumentHost::instance()->messageParent(), title, damage_found);
    closeDocument();
}

void KQRDocument::takeWorkingCopyFill(const std::shared_ptr<WorkingCopyFill> &fill)
{
    working_copy_fill = fill;
    working_copy_settled = !fill;
    working_copy_whole = true;
    if (!fill)
        return;
    const int serial = ++working_copy_serial;
    // Runs before anyone waiting for the copy goes on: a close waits for it, so this document
    // is still here.
    fill->whenDone([this, serial] {
        QMetaObject::invokeMethod(
            this, [this, serial] { workingCopyFilled(serial); }, Qt::QueuedConnection);
    });
}

void KQRDocument::workingCopyFilled(int serial)
{
    if (serial == working_copy_serial)
        awaitWorkingCopy();
}

bool KQRDocument::awaitWorkingCopy()
{
    if (!working_copy_fill || working_copy_settled)
        return working_copy_whole;
    QString error;
    working_copy_whole = working_copy_fill->wait(&error);
    working_copy_settled = true;
    if (!working_copy_whole) {
        if (damage_found.isEmpty()) {
            damage_title = tr("Dateifehler");
            damage_found = tr("Die Working Copy Datei konnte nicht erstellt werden.") +
                           (error.isEmpty() ? QString() : QStringLiteral("\n") + error);
            // Never from inside whatever asked: the window closes the document when it is free.
            QMetaObject::invokeMethod(this, &KQRDocument::giveUpDamaged, Qt::QueuedConnection);
        }
        return false;
    }
    // Replaced while it was copied: the copy holds the file as it was, not the file now there.
    if (file_state_known && FileIdentity::of(filepath) != file_state)
        noteFileState(false, file_state);
    return true;
}

void KQRDocument::dropWorkingCopyFill()
{
    if (working_copy_fill)
        working_copy_fill->wait();
    working_copy_fill.reset();
    working_copy_settled = true;
    working_copy_whole = true;
}

void KQRDocument::forgetWholeness()
{
    // Stops the reading first: it may still hold the document file open.
    wholeness_check.reset();
    wholeness_serial = 0;
    wholeness_unknown = false;
    damage_found.clear();
    damage_title.clear();
}
