#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace Ui
{
class KQRTipsWidgetClass;
}

// One dialog, two modes: the welcome page ("Starthilfe") with its links, and the tip of
// the day ("Tipps und Tricks") that steps through the numbered tips and remembers the last
// one across runs. The main window keeps one of each for the whole run and connects the
// request signals to its own commands.
class KQRTipsWidget : public QDialog
{
    Q_OBJECT

public:
    static const QString ShowWelcomePageOnStartSettingsKey; // "tips/showWelcomePageOnStart"
    static const bool ShowWelcomePageOnStartDefault = true;
    static const QString ShowTipsOnStartSettingsKey; // "tips/showTipsOnStart"
    static const bool ShowTipsOnStartDefault = true;
    static const QString LastShownTipSettingsKey; // "tips/lastShownTip"
    static const int LastShownTipDefault = -1;

    static const int TipCount = 21;
    static const QString HelpShortCoursePage; // "/Kurzlehrgang.htm"

    KQRTipsWidget(QWidget *parent, bool welcomePage);
    ~KQRTipsWidget() override;

    bool isWelcomePage() const { return m_welcomePage; }
    int currentIndex() const { return m_currentIndex; }
    const QStringList &entries() const { return m_entries; }

    void initTipList();
    // Advances to the next entry (after the last one: the first) and returns it as a page;
    // a null string when there are no entries.
    QString getNextTip();
    void showNextTip();
    void showFirstTip();

    // The welcome page's single entry; the video course link only for a German default locale.
    static QString welcomeEntry();
    // The numbered tips, each with its heading.
    static QStringList tipEntries();
    // An entry as the page the text browser shows.
    static QString page(const QString &entry, bool welcomePage);

signals:
    // The main window acts on these: open the sample project, open a help page, show the
    // tips dialog.
    void openDemoProjectRequested();
    void helpRequested(const QString &page);
    void tipsRequested();

private slots:
    void on_pushButtonNext_clicked();
    void on_pushButtonClose_clicked();
    void on_checkBoxShowTips_stateChanged(int);
    void slot_anchorClicked(const QUrl &url);

private:
    QString showOnStartKey() const;

    std::unique_ptr<Ui::KQRTipsWidgetClass> ui;
    QStringList m_entries;
    int m_currentIndex = 0;
    bool m_welcomePage = false;
};
