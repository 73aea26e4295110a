/*
 * Builds proposed PDF file names from a project name, an output kind and, for a single report, a
 * report number, cleaning the document text before it goes into the name.
 */
#include "printing/cwkpdfname.h"

QString CWkPdfName::component(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Example: "../Bau/A\n" becomes ".._Bau_A_" here and "_Bau_A_" after the trim below; a
    // replaced character at an end is not trimmed.
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QLatin1Char('_');
        else
            out += c;
    }
    int from = 0;
    int to = out.size();
    const auto trimmed = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (from < to && trimmed(out.at(from)))
        ++from;
    while (to > from && trimmed(out.at(to - 1)))
        --to;
    return out.mid(from, to - from);
}

QString CWkPdfName::suffix(Kind kind, const QString &reportNumber)
{
    switch (kind) {
    case DeficiencyList:
        return tr(" Mängelliste.pdf");
    case ObstructionList:
        return tr(" Behinderungen.pdf");
    case DelayList:
        return tr(" Verzüge.pdf");
    case DirectiveList:
        return tr(" Weisungen.pdf");
    case AuxiliaryServiceList:
        return tr(" Zusatzleistungen.pdf");
    case MaterialList:
        return tr(" Baustoffe.pdf");
    case MeasureList:
        return tr(" Baumaßnahmen.pdf");
    case DeliveryList:
        return tr(" Pläne_Dokumente.pdf");
    case TimeRecording:
        return tr(" Baubesetzung.pdf");
    case Equipment:
        return tr(" Geräteeinsatz.pdf");
    case CompanyList:
        return tr(" Firmenliste.pdf");
    case Report:
        // Unlike the list suffixes, this one has no leading blank, so only one blank follows the
        // dash.
        return tr("Bericht %1.pdf").arg(component(reportNumber));
    case Reports:
        return tr(" Berichte.pdf");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString CWkPdfName::proposed(Kind kind, const QString &projectName, const QString &reportNumber)
{
    // Example: project "Neubau" with DelayList gives "Neubau -  Verzüge.pdf".
    return component(projectName) + QStringLiteral(" - ") + suffix(kind, reportNumber);
}
