/*
 * Lets the user pick the header, heading, contents and footer fonts, each shown on a sample
 * widget. Choosing a font only changes its sample. OK copies the samples' fonts into the CWkConfig
 * singleton and saves it, while cancel leaves the configuration untouched. The defaults button
 * also touches only the samples, so it takes effect only on OK. The font chooser is a swappable
 * function pointer, so it can be replaced without showing QFontDialog.
 */
#include "printing/cwkconfigdialog.h"

#include "printing/cwkconfig.h"
#include "printing/cwkdialogbuttons.h"
#include "printing/cwkshared.h"
#include "printing/cwktextdemo.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Leaves font as it was when the user cancels, so the caller can pass its own font in and read the
// result back from it.
bool qtFontChooser(QFont &font, QWidget *parent, const QString &title)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, title);
    if (ok)
        font = chosen;
    return ok;
}

// Shared by all instances of the dialog, as the pointer is static.
CWkConfigDialog::FontChooser s_chooser = nullptr;
} // namespace

void CWkConfigDialog::setFontChooser(FontChooser chooser)
{
    s_chooser = chooser;
}

CWkConfigDialog::CWkConfigDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Schriftarten ändern"));

    headerSample = new CWkTextDemo(tr("Beispiel Kopfzeile"), this);
    titleSample = new CWkTextDemo(tr("Beispiel Überschriften"), this);
    contentsSample = new CWkTextDemo(tr("Beispiel Normaltext"), this);
    footerSample = new CWkTextDemo(tr("Beispiel Fußzeile"), this);
    headerSample->setObjectName(QStringLiteral("headerSample"));
    titleSample->setObjectName(QStringLiteral("titleSample"));
    contentsSample->setObjectName(QStringLiteral("contentsSample"));
    footerSample->setObjectName(QStringLiteral("footerSample"));
    headerButton = new QPushButton(tr("Kopfzeile"), this);
    titleButton = new QPushButton(tr("Überschriften"), this);
    contentsButton = new QPushButton(tr("Normaltext"), this);
    footerButton = new QPushButton(tr("Fußzeile"), this);
    headerButton->setObjectName(QStringLiteral("headerButton"));
    titleButton->setObjectName(QStringLiteral("titleButton"));
    contentsButton->setObjectName(QStringLiteral("contentsButton"));
    footerButton->setObjectName(QStringLiteral("footerButton"));

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(headerSample, 0, 0);
    grid->addWidget(headerButton, 0, 1);
    grid->addWidget(titleSample, 1, 0);
    grid->addWidget(titleButton, 1, 1);
    grid->addWidget(contentsSample, 2, 0);
    grid->addWidget(contentsButton, 2, 1);
    grid->addWidget(footerSample, 3, 0);
    grid->addWidget(footerButton, 3, 1);

    // The helper creates its buttons with this dialog as parent; its layout is added below the
    // group.
    const CWkDialogButtons buttons(this, tr("&Standardeinstellungen"), tr("&OK"), tr("&Abbrechen"));
    defaultButton = buttons.defaults;
    okButton = buttons.ok;
    cancelButton = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.layout);

    connect(headerButton, &QPushButton::clicked, this, &CWkConfigDialog::header_clicked);
    connect(titleButton, &QPushButton::clicked, this, &CWkConfigDialog::title_clicked);
    connect(contentsButton, &QPushButton::clicked, this, &CWkConfigDialog::contents_clicked);
    connect(footerButton, &QPushButton::clicked, this, &CWkConfigDialog::footer_clicked);
    connect(defaultButton, &QPushButton::clicked, this, &CWkConfigDialog::default_clicked);
    connect(okButton, &QPushButton::clicked, this, &CWkConfigDialog::accept_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once all samples exist, so the samples open with the fonts currently configured.
    restore_settings();
}

void CWkConfigDialog::chooseFont(CWkTextDemo *sample, const QString &title)
{
    QFont font = sample->font();
    // The chooser edits a copy of the sample's font. The sample is updated only when the user
    // confirms and the font actually differs.
    const FontChooser chooser = s_chooser ? s_chooser : qtFontChooser;
    if (chooser(font, this, title) && font != sample->font())
        sample->setFont(font);
}

void CWkConfigDialog::header_clicked()
{
    // The button's text doubles as the chooser's title.
    chooseFont(headerSample, headerButton->text());
}

void CWkConfigDialog::title_clicked()
{
    chooseFont(titleSample, titleButton->text());
}

void CWkConfigDialog::contents_clicked()
{
    chooseFont(contentsSample, contentsButton->text());
}

void CWkConfigDialog::footer_clicked()
{
    chooseFont(footerSample, footerButton->text());
}

void CWkConfigDialog::default_clicked()
{
    // Only the samples change here; the configuration keeps its fonts until OK.
    CWkConfig *config = CWkConfig::self();
    headerSample->setFont(config->printout_default_header_font());
    titleSample->setFont(config->printout_default_title_font());
    contentsSample->setFont(config->printout_default_contents_font());
    footerSample->setFont(config->printout_default_footer_font());
}

void CWkConfigDialog::accept_clicked()
{
    save_settings();
    accept();
}

// The contents font goes through printout_contents_font, so the bottom-line font, which has no
// sample here, follows its family and style at its own size. The values are then written to the
// settings store at once.
void CWkConfigDialog::save_settings()
{
    CWkConfig *config = CWkConfig::self();
    config->headerFont = headerSample->font();
    config->titleFont = titleSample->font();
    config->footerFont = footerSample->font();
    config->printout_contents_font(contentsSample->font());
    config->save();
}

void CWkConfigDialog::restore_settings()
{
    const CWkConfig *config = CWkConfig::self();
    headerSample->setFont(config->headerFont);
    titleSample->setFont(config->titleFont);
    contentsSample->setFont(config->contentsFont);
    footerSample->setFont(config->footerFont);
}

void CWkConfigDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The width is reapplied on every show, after the base class's handling.
    CWkShared::resize_width(this, DefaultDialogWidth, true);
}
