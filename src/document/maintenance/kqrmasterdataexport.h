#pragma once

#include <QCoreApplication>
#include <QString>

class KQRDocument;

// "Stammdaten in neue Datei kopieren": builds a follow-up document from the open one's master
// data, puts it at the file the user chooses, records that in the source, saves the source
// and switches the main window over to the follow-up.
class KQRMasterDataExport
{
    Q_DECLARE_TR_FUNCTIONS(KQRMasterDataExport)
public:
    static const QString ConnectionName; // "EXPORTDOC"

    explicit KQRMasterDataExport(KQRDocument *document);

    // The command. True when the follow-up is the open document afterwards.
    bool run();
    // The source's exportedTo value; found tells whether there is one.
    QString check4ExportedMasterData(bool &found);

private:
    // Builds the follow-up into a new temporary file; its path, or empty after a failure.
    QString buildFollowUp();
    // Puts the built file at target; false (reported) when that failed.
    bool placeAtTarget(const QString &built, const QString &target);

    KQRDocument *document;
};
