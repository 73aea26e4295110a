#include "app/language/kqrlanguagewidget.h"

#include "document/completerstore.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "platform/prompter.h"
#include "ui_kqrlanguagewidget.h"

#include <QSettings>

const QString KQRLanguageWidget::reopenFilenameKey = QStringLiteral("file/reopenFilename");

KQRLanguageWidget::KQRLanguageWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui(std::make_unique<Ui::KQRLanguageWidgetClass>())
{
    ui->setupUi(this);
    actionLoad();
    connect(this, &QDialog::accepted, this, &KQRLanguageWidget::actionSave);
    connect(this, &QDialog::rejected, this, &KQRLanguageWidget::actionLoad);
}

KQRLanguageWidget::~KQRLanguageWidget() = default;

QList<KQRLanguageWidget::Choice> KQRLanguageWidget::choices() const
{
    return {
        {ui->radioButtonLangGerman, 42},     {ui->radioButtonLangGerman_2, 53},
        {ui->radioButtonLangSpanish, 111},   {ui->radioButtonLangSpanish_2, 54},
        {ui->radioButtonLangEnglish, 31},    {ui->radioButtonLangEnglish_2, 55},
        {ui->radioButtonLangEnglishUS, 51},  {ui->radioButtonLangEnglishUS_2, 96},
        {ui->radioButtonLangGriechisch, 43}, {ui->radioButtonLangRumaenisch, 95},
        {ui->radioButtonLangFinnish, 36},
    };
}

void KQRLanguageWidget::actionLoad()
{
    // Without a stored choice the program runs in the system's language mapped onto an offered
    // one; the dialog shows that one, not an empty choice. A choice for the next start is shown
    // as made, though this run goes on in its own language.
    m_loadedLanguage = CompleterStore::interfaceLanguage(QSettings());
    const QList<Choice> all = choices();
    // Exclusive buttons cannot all be unchecked; a stored number without a button needs that.
    for (const Choice &c : all)
        c.button->setAutoExclusive(false);
    for (const Choice &c : all)
        c.button->setChecked(c.language == m_loadedLanguage);
    for (const Choice &c : all)
        c.button->setAutoExclusive(true);
}

void KQRLanguageWidget::actionSave()
{
    for (const Choice &c : choices()) {
        if (!c.button->isChecked())
            continue;
        QSettings settings;
        // Confirming the language the program runs in without a choice stores nothing, so it
        // keeps following the system.
        if (settings.contains(CompleterStore::LanguageSettingsKey) || c.language != m_loadedLanguage)
            settings.setValue(CompleterStore::LanguageSettingsKey, c.language);
        m_savedLanguage = c.language;
        return;
    }
}

bool KQRLanguageWidget::askRestart() const
{
    const int chosen =
        Prompter::instance()->choose(Prompter::Question, nullptr, tr("Sprache wurde geändert"),
                                     tr("Soll das Programm jetzt neu gestartet werden?"),
                                     tr("(Die neue Spracheinstellung erfordert einen Programm-Neustart)"),
                                     {tr("Jetzt neu starten"), tr("Später neu starten")}, 0);
    return chosen == 0;
}

bool KQRLanguageWidget::closeForRestart(DocumentHost *host, const std::function<QString()> &documentPath)
{
    if (!host)
        return false;
    QSettings settings;
    if (host->saveDocument(false, false) != 0) {
        settings.remove(reopenFilenameKey);
        return false;
    }
    // Read after the save question: a new document saved just now has its path only now.
    settings.setValue(reopenFilenameKey, documentPath ? documentPath() : QString());
    if (!host->closeDocument(false)) {
        settings.remove(reopenFilenameKey);
        return false;
    }
    return true;
}

void KQRLanguageWidget::on_pushButtonOk_clicked()
{
    m_restartRequested = false;
    accept();
    if (m_savedLanguage == m_loadedLanguage)
        return;
    if (!m_document || !m_host)
        return;
    if (!askRestart()) {
        actionLoad();
        return;
    }
    KQRDocument *document = m_document;
    m_restartRequested = closeForRestart(m_host, [document] { return document->getFilepath(); });
    if (!m_restartRequested) {
        // The new language is stored and applies at the next start; nothing more to ask.
        actionLoad();
    }
}

void KQRLanguageWidget::on_pushButtonCancel_clicked()
{
    reject();
}

bool KQRLanguageWidget::changeLanguageAndRestart(KQRDocument *document, DocumentHost *host)
{
    setDocument(document);
    setMainWindow(host);
    m_restartRequested = false;
    exec();
    const bool restart = m_restartRequested;
    m_restartRequested = false;
    return restart;
}
