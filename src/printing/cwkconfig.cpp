/*
 * Keeps the printout settings of the process in one lazily made CWkConfig. Defaults are set first
 * and then overwritten by whatever the settings store holds, and save() writes everything back.
 * save() runs when the fonts dialog accepts, when the application is about to quit and when the
 * object is destroyed. The sketch size is not held here: it is read straight from QSettings each
 * time it is asked for.
 */
#include "printing/cwkconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

const QString CWkConfig::PrintoutGroup = QStringLiteral("Printout/");
const QString CWkConfig::HeaderFontKey = QStringLiteral("Kopfzeile");
const QString CWkConfig::TitleFontKey = QStringLiteral("Überschriften");
const QString CWkConfig::ContentsFontKey = QStringLiteral("Normaltext");
const QString CWkConfig::FooterFontKey = QStringLiteral("Fußzeile");
const QString CWkConfig::CopyrightFontKey = QStringLiteral("Fußzeile klein");
const QString CWkConfig::PdfDirectoryKey = QStringLiteral("PDF directory");
const QString CWkConfig::LeftMarginKey = QStringLiteral("Left Margin");
const QString CWkConfig::RightMarginKey = QStringLiteral("Right Margin");
const QString CWkConfig::TopMarginKey = QStringLiteral("Top Margin");
const QString CWkConfig::BottomMarginKey = QStringLiteral("Bottom Margin");
const QString CWkConfig::LogoGroup = QStringLiteral("Logo/");
const QString CWkConfig::LogoDirectoryKey = QStringLiteral("logo directory");
const QString CWkConfig::PrintDefaultHeaderFont = QStringLiteral("Arial, 10,-1,5,75,0,0,0,0,0");
const QString CWkConfig::PrintDefaultTitleFont = QStringLiteral("Arial,17,-1,5,75,0,0,0,0,0");
const QString CWkConfig::SketchWidthSettingsKey = QStringLiteral("sketch/width");
const QString CWkConfig::SketchHeightSettingsKey = QStringLiteral("sketch/height");
const QString CWkConfig::PrintDefaultContentsFont = QStringLiteral("Arial,9,-1,5,50,0,0,0,0,0");
const QString CWkConfig::PrintDefaultFooterFont = QStringLiteral("Arial, 7,-1,5,50,0,0,0,0,0");
const QString CWkConfig::PrintDefaultCopyrightFont = QStringLiteral("Arial, 5,-1,5,50,0,0,0,0,0");

// Values outside MinSketchSize..MaxSketchSize are pulled to the nearer bound: a stored width of 50
// gives 100 and 20000 gives 10000, and text that is not a number reads as 0 and so gives 100.
QSize CWkConfig::sketchSize()
{
    QSettings settings;
    const int w = settings.value(SketchWidthSettingsKey, DefaultSketchWidth).toInt();
    const int h = settings.value(SketchHeightSettingsKey, DefaultSketchHeight).toInt();
    return QSize(qBound(MinSketchSize, w, MaxSketchSize), qBound(MinSketchSize, h, MaxSketchSize));
}

namespace
{
CWkConfig *s_self = nullptr;
}

// Made on first use. The destructor clears s_self, so a later call builds and reads a fresh
// instance.
CWkConfig *CWkConfig::self()
{
    if (!s_self)
        s_self = new CWkConfig();
    return s_self;
}

CWkConfig::CWkConfig()
{
    // Both folders start at the default, so a folder missing from the store still leaves a usable
    // path.
    pdfDirectory = defaultDirectory();
    logoDirectory = defaultDirectory();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // As the application's child it is deleted with the application, which runs the destructor
        // and its save.
        setParent(app);
        // Destruction as the application's child comes late; store on quit as well.
        connect(app, &QCoreApplication::aboutToQuit, this, &CWkConfig::save);
    }
    // Fonts get their defaults before the stored values are read, so a font whose key is absent or
    // does not parse keeps its default.
    set_default_values();
    read_saved_values();
}

CWkConfig::~CWkConfig()
{
    save();
    if (s_self == this)
        s_self = nullptr;
}

QString CWkConfig::defaultDirectory()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(appDir).isWritable())
        return appDir;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Example: 80 mm gives 70 and -5 gives 0; the vertical limit is 99 instead.
int CWkConfig::clampHMargin(int mm)
{
    return qBound(0, mm, MaxHMargin);
}

int CWkConfig::clampVMargin(int mm)
{
    return qBound(0, mm, MaxVMargin);
}

// Parses into the shared scratchFont and returns a copy of it.
QFont CWkConfig::defaultFont(const QString &text)
{
    scratchFont.fromString(text);
    return scratchFont;
}

void CWkConfig::set_default_values()
{
    headerFont = defaultFont(PrintDefaultHeaderFont);
    titleFont = defaultFont(PrintDefaultTitleFont);
    contentsFont = defaultFont(PrintDefaultContentsFont);
    footerFont = defaultFont(PrintDefaultFooterFont);
    bottomLineFont = defaultFont(PrintDefaultCopyrightFont);
}

QFont CWkConfig::printout_default_header_font()
{
    return defaultFont(PrintDefaultHeaderFont);
}

QFont CWkConfig::printout_default_title_font()
{
    return defaultFont(PrintDefaultTitleFont);
}

QFont CWkConfig::printout_default_contents_font()
{
    return defaultFont(PrintDefaultContentsFont);
}

QFont CWkConfig::printout_default_footer_font()
{
    return defaultFont(PrintDefaultFooterFont);
}

// The bottom line's size is read before bottomLineFont is overwritten. Example: with a 5 pt bottom
// line and a chosen 11 pt contents font of another family, the bottom line takes that family and
// style at 5 pt.
void CWkConfig::printout_contents_font(const QFont &font)
{
    const qreal size = bottomLineFont.pointSizeF();
    contentsFont = font;
    bottomLineFont = font;
    bottomLineFont.setPointSizeF(size);
}

void CWkConfig::read_saved_values()
{
    QVariant v;
    const auto readFont = [&](const QString &key, QFont &font) {
        if (settings.read(PrintoutGroup + key, v)) {
            // The parse works on a copy, so a stored string that does not parse leaves the current
            // font untouched.
            QFont f = font;
            if (f.fromString(v.toString()))
                font = f;
        }
    };
    // A margin that is not a number reads as 0; stored values are kept within the dialog's range.
    const auto readMargin = [&](const QString &key, int def, int (*clamp)(int)) {
        return settings.read(PrintoutGroup + key, v) ? clamp(v.toInt()) : def;
    };

    // A font key not found in the store keeps the member's current value.
    readFont(HeaderFontKey, headerFont);
    readFont(TitleFontKey, titleFont);
    readFont(ContentsFontKey, contentsFont);
    readFont(FooterFontKey, footerFont);
    readFont(CopyrightFontKey, bottomLineFont);
    if (settings.read(PrintoutGroup + PdfDirectoryKey, v))
        pdfDirectory = v.toString();
    // A missing margin key gives the class default, not the member's current value.
    leftMargin = readMargin(LeftMarginKey, DefaultMarginL, clampHMargin);
    rightMargin = readMargin(RightMarginKey, DefaultMarginR, clampHMargin);
    topMargin = readMargin(TopMarginKey, DefaultMarginT, clampVMargin);
    bottomMargin = readMargin(BottomMarginKey, DefaultMarginB, clampVMargin);
    if (settings.read(LogoGroup + LogoDirectoryKey, v))
        logoDirectory = v.toString();
}

// Every value is written each time, changed or not, under the same keys that read_saved_values
// reads.
void CWkConfig::save()
{
    settings.save(PrintoutGroup + HeaderFontKey, headerFont.toString());
    settings.save(PrintoutGroup + TitleFontKey, titleFont.toString());
    settings.save(PrintoutGroup + ContentsFontKey, contentsFont.toString());
    settings.save(PrintoutGroup + FooterFontKey, footerFont.toString());
    settings.save(PrintoutGroup + CopyrightFontKey, bottomLineFont.toString());
    settings.save(PrintoutGroup + PdfDirectoryKey, pdfDirectory);
    settings.save(PrintoutGroup + LeftMarginKey, leftMargin);
    settings.save(PrintoutGroup + RightMarginKey, rightMargin);
    settings.save(PrintoutGroup + TopMarginKey, topMargin);
    settings.save(PrintoutGroup + BottomMarginKey, bottomMargin);
    settings.save(LogoGroup + LogoDirectoryKey, logoDirectory);
}
