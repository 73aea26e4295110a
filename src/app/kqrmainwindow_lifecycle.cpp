// The document's file functions as the window calls them. The build tells which of them
// exist (WERKOLOG_DOCUMENT_CREATE, _OPEN, _SAVE, _CLOSE); a command that needs a missing
// one stays disabled.
#include "app/kqrmainwindow.h"

#include "document/kqrdocument.h"

bool KQRMainWindow::documentCanCreate()
{
#if defined(WERKOLOG_DOCUMENT_CREATE)
    return true;
#else
    return false;
#endif
}

bool KQRMainWindow::documentCanClose()
{
#if defined(WERKOLOG_DOCUMENT_CLOSE)
    return true;
#else
    return false;
#endif
}

bool KQRMainWindow::documentCanOpen()
{
#if defined(WERKOLOG_DOCUMENT_OPEN) && defined(WERKOLOG_DOCUMENT_CLOSE)
    return true;
#else
    return false;
#endif
}

bool KQRMainWindow::documentCanSave()
{
#if defined(WERKOLOG_DOCUMENT_SAVE)
    return true;
#else
    return false;
#endif
}

bool KQRMainWindow::docCreate()
{
#ifdef WERKOLOG_DOCUMENT_CREATE
    return document->createDocument();
#else
    return false;
#endif
}

int KQRMainWindow::docOpen(const QString &path)
{
#ifdef WERKOLOG_DOCUMENT_OPEN
    return document->openDocument(path);
#else
    Q_UNUSED(path)
    return 2;
#endif
}

int KQRMainWindow::docSave(const QString &path)
{
#ifdef WERKOLOG_DOCUMENT_SAVE
    return document->saveDocument(path);
#else
    Q_UNUSED(path)
    return 2;
#endif
}

bool KQRMainWindow::docClose()
{
#ifdef WERKOLOG_DOCUMENT_CLOSE
    return document->closeDocument();
#else
    return false;
#endif
}
