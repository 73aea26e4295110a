#pragma once

#include <QCoreApplication>
#include <QString>

// A working copy beside a document that no running program holds: left by a run that did
// not end normally. It may hold work that is in no other file, so what may happen to it
// depends on what it holds; work in it goes only with the user's word.
class LeftoverWorkingCopy
{
    Q_DECLARE_TR_FUNCTIONS(LeftoverWorkingCopy)
public:
    enum Kind {
        SameAsDocument, // nothing to lose either way
        UnsavedWork,    // a whole diary that differs from the document
        Damaged,        // a diary SQLite finds damaged
        NoDiary,        // no database, or one without a diary in it: holds no work
    };

    // Rolls back a journal left beside the copy, then looks at it. *reason says why a copy
    // is damaged or holds no diary.
    static Kind inspect(const QString &workingCopy, const QString &document, QString *reason);
    // Moves a copy out of the way under a new name beside it, its journals with it. The
    // new name, or an empty text with the system's reason in *error.
    static QString moveAside(const QString &workingCopy, QString *error);
    // Removes the copy and its journals.
    static bool discard(const QString &workingCopy, QString *error);
    // Removes the copy and its journals when it holds the bytes of document, and neither file
    // changed while they were compared: it keeps nothing the document does not. Only for a copy
    // whose lock the caller holds. True when it went.
    static bool discardIfSameAs(const QString &workingCopy, const QString &document);

    // The user chose in this run to keep the work of this copy (when the synchronisation
    // asked): the open takes it up without asking again, as long as it is unchanged.
    static void keepAgreed(const QString &workingCopy);
    static bool isAgreed(const QString &workingCopy);
};
