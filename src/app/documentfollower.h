#pragma once

#include "document/kqrdocument.h"

#include <QObject>

// Lets a window or dialog built after the main window follow its document as if it had been
// built with the window: bound to the open document at once, and to every one opened or closed
// later.
template <class Follower> Follower *followDocument(KQRDocument *document, Follower *follower)
{
    QObject::connect(document, &KQRDocument::documentOpened, follower, &Follower::slotDocumentOpened);
    QObject::connect(document, &KQRDocument::documentClosed, follower, &Follower::slotDocumentClosed);
    if (document->isStateValid())
        follower->slotDocumentOpened(document);
    return follower;
}
