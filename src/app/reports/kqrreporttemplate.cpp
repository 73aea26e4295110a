/*
 * Reads a report template from XML into a title and a list of items. It checks the items' columns
 * against a project row and turns the items into printable label and text lines. load has to
 * succeed before fitsProject or lines can give anything useful. Both load and fitsProject leave
 * the reason for a failure in m_error.
 */
#include "app/reports/kqrreporttemplate.h"

#include "platform/programfolders.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QXmlStreamReader>

const QString KQRReportTemplate::SettingsGroup = QStringLiteral("Reports");
const QString KQRReportTemplate::StdReportDirKey = QStringLiteral("stdReportDir");
const QString KQRReportTemplate::StdProjectDataRepKey = QStringLiteral("stdProjectDataRep");
const QString KQRReportTemplate::StdProjectDataRepDefault = QStringLiteral("ProjectDataReport.xml");
const QString KQRReportTemplate::UserReportDirKey = QStringLiteral("userReportDir");

QString KQRReportTemplate::defaultFolder()
{
    return ProgramFolders::folder(QStringLiteral("reports"));
}

bool KQRReportTemplate::load(const QString &path)
{
    // Everything is cleared first, so a failed load keeps no part of an earlier template.
    m_title.clear();
    m_items.clear();
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The size is checked before parsing, so no file larger than MaxFileSize bytes is read.
    if (file.size() > MaxFileSize) {
        m_error = tr("Die Datei ist zu groß für eine Berichtsvorlage.");
        return false;
    }
    QXmlStreamReader xml(&file);
    // The root must be report. A parse error reports the reader's own message; any other root
    // gives the not-a-template message.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        m_error = xml.hasError() ? xml.errorString() : tr("Sie ist keine Berichtsvorlage von Werkolog.");
        return false;
    }
    m_title = xml.attributes().value(QLatin1String("title")).toString();
    // readNextStartElement walks the children of report. It returns false at report's end tag or
    // on a parse error, which is checked after the loop.
    while (xml.readNextStartElement()) {
        const bool company = xml.name() == QLatin1String("company");
        if (!company && xml.name() != QLatin1String("field")) {
            m_error = tr("Das Element \"%1\" in Zeile %2 kennt Werkolog nicht.")
                          .arg(xml.name().toString())
                          .arg(xml.lineNumber());
            return false;
        }
        // This is checked before appending, so at most MaxItems items are kept and the next one
        // fails the whole load.
        if (m_items.size() >= MaxItems) {
            m_error = tr("Sie hat mehr als %1 Einträge.").arg(MaxItems);
            return false;
        }
        Item item;
        item.company = company;
        item.label = xml.attributes().value(QLatin1String("label")).toString();
        item.column = xml.attributes().value(QLatin1String("column")).toString();
        item.show = xml.attributes().value(QLatin1String("show")).toString();
        // label and show may be empty, but an item without a column is rejected.
        if (item.column.isEmpty()) {
            m_error = tr("Dem Eintrag in Zeile %1 fehlt das Feld (\"column\").").arg(xml.lineNumber());
            return false;
        }
        m_items.append(item);
        // Child elements and text inside an item are skipped unread.
        xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        m_error = tr("%1 (Zeile %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    return true;
}

bool KQRReportTemplate::fitsProject(const QSqlRecord &project)
{
    for (const Item &item : qAsConst(m_items)) {
        // Both the item's column and its optional show column are looked up; an empty show is not
        // checked.
        for (const QString &column : {item.column, item.show}) {
            if (!column.isEmpty() && project.indexOf(column) < 0) {
                m_error = tr("Das Feld \"%1\" gibt es in den Projektdaten nicht.").arg(column);
                return false;
            }
        }
    }
    return true;
}

QVector<KQRReportTemplate::Line> KQRReportTemplate::lines(const QSqlRecord &project,
                                                          const std::function<QString(int id)> &company) const
{
    QVector<Line> result;
    for (const Item &item : m_items) {
        // A show column whose value converts to 0 hides the item. A null value or a non-numeric
        // text also converts to 0 and hides it.
        if (!item.show.isEmpty() && project.value(item.show).toInt() == 0)
            continue;
        const QVariant value = project.value(item.column);
        QString text;
        if (item.company) {
            // A null column gives no company text. Otherwise the id goes to company, and the entry
            // is kept even when its text comes back empty.
            text = value.isNull() ? QString() : company(value.toInt());
        } else {
            text = value.toString();
            // The dialog's text fields may hold rich text; the sheet prints what they show.
            if (Qt::mightBeRichText(text))
                text = QTextDocumentFragment::fromHtml(text).toPlainText();
        }
        // Only the text is trimmed; the label is kept as the template wrote it.
        result.append({item.label, text.trimmed()});
    }
    return result;
}
