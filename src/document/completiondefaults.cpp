#include "document/completiondefaults.h"

#include "document/completerstore.h"

#include <QSettings>

namespace
{
bool hasFieldGroup(const QString &tableTitle, const QString &fieldTitle)
{
    QSettings settings;
    settings.beginGroup(CompleterStore::languageGroup());
    settings.beginGroup(tableTitle);
    return settings.childGroups().contains(fieldTitle);
}
} // namespace

void CompletionDefaults::writeMissing()
{
    const QString materials = tr("Baustoffe");
    const QString unit = tr("Einheit");
    if (!hasFieldGroup(materials, unit))
        CompleterStore::writeEntry(MaterialRegister, materials, unit,
                                   {tr("m"), tr("m²"), tr("m³"), tr("kg"), tr("t")});

    const QString deficiencies = tr("Mängel");
    const QString room = tr("Raumname");
    if (!hasFieldGroup(deficiencies, room))
        CompleterStore::writeEntry(
            DeficiencyRegister, deficiencies, room,
            {tr("Büro"), tr("Küche"), tr("WC"), tr("Flur"), tr("Treppenhaus"), tr("Zimmer")});

    const QString roomBook = tr("Raumbuch-Nr.");
    if (!hasFieldGroup(deficiencies, roomBook))
        CompleterStore::writeEntry(DeficiencyRegister, deficiencies, roomBook,
                                   {tr("UG-001"), tr("EG-001"), tr("OG-001"), tr("DG-001")});
}
