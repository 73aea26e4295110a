/*
 * Drives the dialog in its two modes: the constructor sets the title, icon, button texts and check
 * box for the mode, builds the entry list and shows the first page through showNextTip. In welcome
 * mode the links of the single entry go to slot_anchorClicked, which emits the request signals or
 * opens the video course. In tips mode the Next button steps through the entries, and each step
 * stores the index, so the next run continues after it. The check box writes the mode's own
 * show-on-start key whenever the box differs from what is stored.
 */
#include "app/welcome/kqrtipswidget.h"

#include "app/welcome/welcomelinks.h"
#include "platform/opener.h"
#include "ui_kqrtipswidget.h"

#include <QIcon>
#include <QSettings>

const QString KQRTipsWidget::ShowWelcomePageOnStartSettingsKey =
    QStringLiteral("tips/showWelcomePageOnStart");
const QString KQRTipsWidget::ShowTipsOnStartSettingsKey = QStringLiteral("tips/showTipsOnStart");
const QString KQRTipsWidget::LastShownTipSettingsKey = QStringLiteral("tips/lastShownTip");
const QString KQRTipsWidget::HelpShortCoursePage = QStringLiteral("/Kurzlehrgang.htm");

KQRTipsWidget::KQRTipsWidget(QWidget *parent, bool welcomePage)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui(std::make_unique<Ui::KQRTipsWidgetClass>()), m_welcomePage(welcomePage)
{
    ui->setupUi(this);
    // Read once for the initial state only; the defaults passed below apply while a key is still
    // missing.
    const QSettings settings;
    // Checking the box below runs its handler, which stores a missing key as true.
    if (m_welcomePage) {
        setWindowTitle(tr("Starthilfe"));
        setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-hilfe-starthilfe.png")));
        ui->checkBoxShowTips->setText(tr("Beim Start anzeigen"));
        ui->pushButtonNext->setText(tr("Tipps anzeigen"));
        ui->textBrowser->setOpenLinks(false);
        connect(ui->textBrowser, &QTextBrowser::anchorClicked, this, &KQRTipsWidget::slot_anchorClicked);
        if (settings.value(ShowWelcomePageOnStartSettingsKey, ShowWelcomePageOnStartDefault).toBool())
            ui->checkBoxShowTips->setChecked(true);
        // With one entry, getNextTip steps from 0 to 1, which wraps back to 0, so the welcome
        // entry is always what shows.
        m_currentIndex = 0;
    } else {
        setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-hilfe-tipps.png")));
        if (settings.value(ShowTipsOnStartSettingsKey, ShowTipsOnStartDefault).toBool())
            ui->checkBoxShowTips->setChecked(true);
        bool ok = false;
        // The index of the tip shown last; the default -1 makes the first step land on index 0,
        // the tip headed Nr. 1.
        m_currentIndex = settings.value(LastShownTipSettingsKey, LastShownTipDefault).toInt(&ok);
        // An unreadable value counts as none: the tips start at the first.
        if (!ok)
            m_currentIndex = LastShownTipDefault;
    }
    // The page is read as what the window says it is; its text and links follow.
    ui->textBrowser->setAccessibleName(windowTitle());
    // The list must exist before showNextTip steps from m_currentIndex: a stored 4 opens the
    // dialog on index 5, the tip headed Nr. 6.
    initTipList();
    showNextTip();
}

KQRTipsWidget::~KQRTipsWidget() = default;

QString KQRTipsWidget::showOnStartKey() const
{
    return m_welcomePage ? ShowWelcomePageOnStartSettingsKey : ShowTipsOnStartSettingsKey;
}

void KQRTipsWidget::initTipList()
{
    // Welcome mode has exactly one entry; tips mode takes every entry from tipEntries in its
    // order.
    m_entries = m_welcomePage ? QStringList{welcomeEntry()} : tipEntries();
}

QString KQRTipsWidget::getNextTip()
{
    if (m_entries.isEmpty())
        return QString();
    // From the last of 21 tips, index 20, next is 21 and wraps to 0.
    int next = m_currentIndex + 1;
    // A stored index from a longer list, or a negative one, starts again at the first tip.
    if (next < 0 || next >= m_entries.size())
        next = 0;
    m_currentIndex = next;
    // The entry goes into the full HTML page at the font size of this mode.
    return page(m_entries.at(m_currentIndex), m_welcomePage);
}

void KQRTipsWidget::showNextTip()
{
    ui->textBrowser->setHtml(getNextTip());
    // Only the tips mode remembers its position, and it writes it on every step rather than when
    // the dialog closes.
    if (!m_welcomePage)
        QSettings().setValue(LastShownTipSettingsKey, m_currentIndex);
}

void KQRTipsWidget::showFirstTip()
{
    // Set to the last index so that getNextTip's wrap lands on 0; unlike showNextTip, this does
    // not store the index. With no entries the index becomes -1 and the page is empty.
    m_currentIndex = m_entries.size() - 1;
    ui->textBrowser->setHtml(getNextTip());
}

void KQRTipsWidget::on_pushButtonNext_clicked()
{
    // In tips mode the button steps on. In welcome mode it reads "Tipps anzeigen", closes this
    // dialog and asks the main window for the tips dialog.
    if (!m_welcomePage) {
        showNextTip();
        return;
    }
    accept();
    emit tipsRequested();
}

void KQRTipsWidget::on_pushButtonClose_clicked()
{
    accept();
}

void KQRTipsWidget::on_checkBoxShowTips_stateChanged(int)
{
    QSettings settings;
    // A missing key counts as false here, so checking the box while the key is missing writes true
    // even though both defaults are true.
    const bool stored = settings.value(showOnStartKey(), false).toBool();
    const bool checked = ui->checkBoxShowTips->isChecked();
    if (checked != stored)
        settings.setValue(showOnStartKey(), checked);
}

void KQRTipsWidget::slot_anchorClicked(const QUrl &url)
{
    // The links carry bare words as href and are compared as the whole URL string. Any other link
    // does nothing, because opening links is switched off in welcome mode.
    const QString anchor = url.toString();
    if (anchor == QLatin1String("openDemoProject")) {
        emit openDemoProjectRequested();
        accept();
    } else if (anchor == QLatin1String("startHelp")) {
        // Help leaves the welcome page open, and so does the video course below.
        emit helpRequested(HelpShortCoursePage);
    } else if (anchor == QLatin1String("startYouTube")) {
        Opener::open(WelcomeLinks::videoCourse());
    } else if (anchor == QLatin1String("startProgram")) {
        accept();
    }
}
