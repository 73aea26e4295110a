// The whole-file check of a large document while it is open.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/preparedopen.h"
#include "document/lifecycle/wholenesscheck.h"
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
    if (DocumentHost::instance()->discardDamagedDocument(tr("Datenbankfehler"), damage_found))
        return;
    Prompter::warning(DocumentHost::instance()->messageParent(), tr("Datenbankfehler"), damage_found);
    closeDocument();
}

void KQRDocument::forgetWholeness()
{
    // Stops the reading first: it may still hold the document file open.
    wholeness_check.reset();
    wholeness_serial = 0;
    wholeness_unknown = false;
    damage_found.clear();
}
