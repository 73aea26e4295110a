#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class KQRDocument;

// The warning after opening a large document, which offers to start a follow-up file.
// The dialog is handed in, so the document layer stays free of widgets.
class KQRFileSizeCheck
{
    Q_DECLARE_TR_FUNCTIONS(KQRFileSizeCheck)
public:
    static const char *const FileSizeSettingsKey; // "file/FileSize"
    static constexpr int DefaultFileSize = 100;   // MB of 1,024,000 bytes
    // The threshold dialog's range; 0 turns the warning off.
    static constexpr int MinFileSize = 0;
    static constexpr int MaxFileSize = 2000;

    struct Choice {
        bool dontShowAgain = false;
        bool doExport = false;
    };
    using Dialog = std::function<Choice(const QString &message)>;

    // The threshold in MB from the settings, clamped to the dialog's range.
    static int threshold();
    // Whole MB of a file of that many bytes.
    static qint64 megabytes(qint64 bytes);
    // The file is larger than the threshold; never for a threshold of 0 or below.
    static bool exceeds(qint64 bytes, int thresholdMB);
    static QString message(qint64 megabytes);

    // Runs right after a successful open. Asks through the dialog when the document is too
    // big and neither the user declined the warning for it nor its master data went to a
    // follow-up already. A tick on "not again" is stored and saved through the host; an OK
    // starts the master-data export. Returns true when the dialog was shown.
    static bool run(KQRDocument *document, const Dialog &dialog);
};
