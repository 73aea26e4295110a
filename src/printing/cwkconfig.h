#pragma once

#include "printing/cwksettings.h"

#include <QFont>
#include <QObject>
#include <QSize>
#include <QString>

// The user's printout settings for the whole program: five fonts, the page margins
// in millimetres and the last PDF and logo folders. One instance per process.
class CWkConfig : public QObject
{
    Q_OBJECT
public:
    static CWkConfig *self();
    ~CWkConfig() override;

    void save();
    void set_default_values();
    void read_saved_values();

    QFont printout_default_header_font();
    QFont printout_default_title_font();
    QFont printout_default_contents_font();
    QFont printout_default_footer_font();
    // The bottom line follows the contents font's family and style at its own size.
    void printout_contents_font(const QFont &font);

    // A margin as stored, clamped to what the margins dialog allows.
    static int clampHMargin(int mm);
    static int clampVMargin(int mm);
    // The program's folder, or the Documents folder when the program's folder is read-only.
    static QString defaultDirectory();

    static const QString PrintoutGroup;
    static const QString HeaderFontKey;
    static const QString TitleFontKey;
    static const QString ContentsFontKey;
    static const QString FooterFontKey;
    static const QString CopyrightFontKey;
    static const QString PdfDirectoryKey;
    static const QString LeftMarginKey;
    static const QString RightMarginKey;
    static const QString TopMarginKey;
    static const QString BottomMarginKey;
    static const QString LogoGroup;
    static const QString LogoDirectoryKey;
    static const QString PrintDefaultHeaderFont;
    static const QString PrintDefaultTitleFont;
    static const QString PrintDefaultContentsFont;
    static const QString PrintDefaultFooterFont;
    static const QString PrintDefaultCopyrightFont;
    static constexpr int DefaultMarginL = 20;
    static constexpr int DefaultMarginR = 15;
    static constexpr int DefaultMarginT = 10;
    static constexpr int DefaultMarginB = 15;
    static constexpr int MaxHMargin = 70;
    static constexpr int MaxVMargin = 99;
    static constexpr int DefaultImageSize = 1000;
    static constexpr int DefaultSketchWidth = 800;
    static constexpr int DefaultSketchHeight = 600;
    // A sketch of 0 pixels cannot be drawn or stored; stored values are read within these.
    static constexpr int MinSketchSize = 100;
    static constexpr int MaxSketchSize = 10000;
    static const QString SketchWidthSettingsKey;  // "sketch/width"
    static const QString SketchHeightSettingsKey; // "sketch/height"
    // The size new sketches get: the stored one, within the range.
    static QSize sketchSize();

    CWkSettings settings;
    QFont headerFont;
    QFont titleFont;
    QFont contentsFont;
    QFont footerFont;
    QFont bottomLineFont;
    QFont scratchFont;
    int leftMargin = DefaultMarginL;
    int rightMargin = DefaultMarginR;
    int topMargin = DefaultMarginT;
    int bottomMargin = DefaultMarginB;
    QString pdfDirectory;
    QString logoDirectory;

private:
    CWkConfig();
    QFont defaultFont(const QString &text);
};
