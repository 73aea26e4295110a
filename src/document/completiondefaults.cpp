/*
 * Holds the factory completion lists and writes them under the language group of the running
 * language. resetToDefaults replaces the whole group, or does nothing when it is asked to fill
 * only a missing group and the group exists. writeMissing first seeds a missing group, then adds
 * any of three lists the document's tables rely on that the group lacks. Both write through
 * CompleterStore, so group names and layout match writeEntry.
 */
#include "document/completiondefaults.h"

#include "document/completerstore.h"

#include <QSettings>

namespace
{
// Register indexes of the report editor pages.
const int WeatherRegister = 0;
const int PersonsRegister = 1;
const int DeficiencyRegister = 2;
const int ProgressRegister = 3;
const int MaterialRegister = 5;

// Rows 7, 10 and 11 of the table: the lists a document's tables rely on.
const int DocumentLists[] = {6, 9, 10};

// Looks one level below the table group for the field's subgroup; an empty field title means
// "simple", as in writeEntry.
bool hasFieldGroup(const QString &tableTitle, const QString &fieldTitle)
{
    QSettings settings;
    settings.beginGroup(CompleterStore::languageGroup());
    settings.beginGroup(tableTitle);
    return settings.childGroups().contains(fieldTitle.isEmpty() ? CompleterStore::SimpleFieldTitle
                                                                : fieldTitle);
}

bool hasLanguageGroup()
{
    const QSettings settings;
    // Only top-level groups are checked, for the group of the running language read through the
    // same settings object.
    return settings.childGroups().contains(CompleterStore::languageGroup(settings));
}
} // namespace

QVector<CompletionDefaults::List> CompletionDefaults::factoryLists()
{
    // Shared table titles: the material lists and the deficiency lists each sit under one table
    // group with several field subgroups, while each weather list has its own table and the
    // subgroup "simple".
    const QString materials = tr("Baustoffe");
    const QString deficiencies = tr("Mängel");
    return {
        {WeatherRegister,
         tr("Witterung Bewölkung"),
         QString(),
         {tr("wolkenlos"), tr("heiter"), tr("wolkig"), tr("stark bewölkt"), tr("bedeckt")}},
        {WeatherRegister,
         tr("Witterung Niederschlag"),
         QString(),
         {tr("trocken"), tr("Niesel"), tr("Regen"), tr("Schauer"), tr("Hagel"), tr("Schnee"), tr("Gewitter"),
          tr("Nebel")}},
        {WeatherRegister,
         tr("Witterung Wind"),
         QString(),
         {tr("windstill"), tr("windig"), tr("böig"), tr("stürmisch")}},
        {MaterialRegister,
         materials,
         tr("Baustoff"),
         {tr("Beispiel \"Beton\":"), tr("Zement, Zuschläge, Zusatzmittel, Zusatzstoffe"),
          tr("Baustellenbeton..., mit Zuschlag..., Zusätze..., Zementgehalt..."),
          tr("Transportbeton..., Betonsortenverzeichnis..., Fahrzeugvz..."),
          tr("Betonfertigteile..., Bauteil..., Bauabschnitt..."), tr("Betonstahl..., Sorte...")}},
        {MaterialRegister, materials, tr("Vorgang"), {tr("geliefert"), tr("gelagert"), tr("eingebaut")}},
        {MaterialRegister,
         materials,
         tr("Memo"),
         {tr("Lieferschein-Nr.:"), tr("Chargen-Nr.:"), tr("Lagerplatz:"), tr("Einbauort:")}},
        {MaterialRegister, materials, tr("Einheit"), {tr("m"), tr("m²"), tr("m³"), tr("kg"), tr("t")}},
        {ProgressRegister,
         tr("Baumaßnahmen"),
         tr("Beschreibung"),
         {tr("Beispiel \"Beton\":"), tr("Beton einbringen, Betontemp., LuftTemp., Witterung..."),
          tr("Ausschal-Arbeiten..."), tr("Nachbehandlung, Methode, Dauer..."),
          tr("Betonprobekörper..., Bezeichnung..., Bauteil..., Prüfergebnis..."),
          tr("Frischbetonuntersuchung..., "), tr("Tragwerk-Eingriffe")}},
        {PersonsRegister,
         tr("Zeiterfassung"),
         tr("Personen"),
         {tr("Personen"), tr("Bauleiter"), tr("Polier/e"), tr("Vorarbeiter"), tr("Facharbeiter"),
          tr("Helfer")}},
        {DeficiencyRegister,
         deficiencies,
         tr("Raumname"),
         {tr("Büro"), tr("Küche"), tr("WC"), tr("Flur"), tr("Treppenhaus"), tr("Zimmer")}},
        {DeficiencyRegister,
         deficiencies,
         tr("Raumbuch-Nr."),
         {tr("UG-001"), tr("EG-001"), tr("OG-001"), tr("DG-001")}},
    };
}

void CompletionDefaults::resetToDefaults(bool onlyIfMissing)
{
    // With onlyIfMissing, an existing group is kept whole, even when some lists are missing from
    // it.
    if (onlyIfMissing && hasLanguageGroup())
        return;
    const QString group = CompleterStore::languageGroup();
    const QVector<List> lists = factoryLists();
    // One settings object for all lists: they reach the disk in one write.
    QSettings settings;
    // Removing the whole group first also drops lists the user added, so a reset leaves exactly
    // the factory lists.
    settings.remove(group);
    for (const List &l : lists)
        CompleterStore::writeEntry(settings, group, l.regIdx, l.tableTitle, l.fieldTitle, l.values);
}

void CompletionDefaults::writeMissing()
{
    // A first start makes its new document before any field exists: without seeding
    // here the document's lists would create the group and block the factory lists.
    resetToDefaults(true);
    const QVector<List> lists = factoryLists();
    // Positions 6, 9 and 10 of factoryLists are the material unit list, the room name list and the
    // room book number list; reordering factoryLists changes which lists these are.
    for (const int row : DocumentLists) {
        const List &l = lists.at(row);
        // Only a missing field subgroup is written; a list the user kept, even an empty one, stays
        // as it is. Each write here uses its own settings object.
        if (!hasFieldGroup(l.tableTitle, l.fieldTitle))
            CompleterStore::writeEntry(l.regIdx, l.tableTitle, l.fieldTitle, l.values);
    }
}
