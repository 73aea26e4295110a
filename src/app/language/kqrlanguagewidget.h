#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DocumentHost;
class KQRDocument;
class QRadioButton;

namespace Ui
{
class KQRLanguageWidgetClass;
}

// "Sprachauswahl": the interface language, stored as a number under "language". The new
// language applies from the next start; on a change the dialog offers to restart now.
// The main window keeps one instance for the whole run, so the choice persists between runs
// of the dialog.
class KQRLanguageWidget : public QDialog
{
    Q_OBJECT

public:
    // Exit code of the event loop that makes the program start again.
    static const int RESTART_CODE = 1000;
    // Path of the document to reopen after the restart; empty for a never saved document.
    static const QString reopenFilenameKey; // "file/reopenFilename"

    explicit KQRLanguageWidget(QWidget *parent = nullptr);
    ~KQRLanguageWidget() override;

    void setDocument(KQRDocument *document) { m_document = document; }
    // The shell that saves and closes the document for the restart.
    void setMainWindow(DocumentHost *host) { m_host = host; }

    // The language command: hands over document and shell and runs the dialog modally.
    // True when the user chose to restart now and the document was saved and closed; the
    // caller then ends the event loop with RESTART_CODE.
    bool changeLanguageAndRestart(KQRDocument *document, DocumentHost *host);
    // Whether the last OK asked for a restart that may go ahead.
    bool restartRequested() const { return m_restartRequested; }

    int loadedLanguage() const { return m_loadedLanguage; }
    int savedLanguage() const { return m_savedLanguage; }

    // Runs the save question and closes the document, remembering the path to reopen.
    // False, with nothing remembered, when the save was cancelled or failed or the close
    // failed: then the program must keep running, or the user's edits would be lost.
    static bool closeForRestart(DocumentHost *host, const std::function<QString()> &documentPath);

protected slots:
    void actionLoad();
    void actionSave();

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    struct Choice {
        QRadioButton *button;
        int language;
    };
    // In the order in which the checked one is looked for.
    QList<Choice> choices() const;
    bool askRestart() const;

    std::unique_ptr<Ui::KQRLanguageWidgetClass> ui;
    KQRDocument *m_document = nullptr;
    DocumentHost *m_host = nullptr;
    int m_loadedLanguage = 0;
    int m_savedLanguage = 0;
    bool m_restartRequested = false;
};
