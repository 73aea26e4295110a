#pragma once

#include "platform/prompter.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

class KQRDocument;

// "Datenbank bereinigen": removes, once in a document's life, the images nothing refers to,
// rebuilds the working copy with VACUUM, saves it with the usual backups and tells the user
// the file size before and after.
class KQRCompactor
{
    Q_DECLARE_TR_FUNCTIONS(KQRCompactor)
public:
    // The pause that lets the progress notice settle before the work starts.
    static constexpr int DefaultPauseMilliseconds = 5000;

    explicit KQRCompactor(KQRDocument *document);

    void setPauseMilliseconds(int milliseconds) { pauseMilliseconds = milliseconds; }

    // The command. True when it ran to the size report.
    bool run();
    // 0 when the cleanup ran or was done before, 1 when it failed (reported).
    int removeObsoleteImages();

private:
    void showProgress(const QString &text);
    void hideProgress();
    void pause();
    // VACUUM on the document's connection; false with SQLite's message in *error.
    bool vacuum(QString *error);

    KQRDocument *document;
    std::unique_ptr<Prompter::NoticeHandle> progress;
    int pauseMilliseconds = DefaultPauseMilliseconds;
};
