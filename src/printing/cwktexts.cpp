/*
 * Holds the printout texts. The first self() call makes one instance, which fills the static
 * TextList with translated defaults and hands it to a KQRPrintTextModel; text() then reads by
 * index through that model, and resetModel gives the list to the model again. Callers name texts
 * only by position, so the order in defaultTexts is what they rely on.
 */
#include "printing/cwktexts.h"

#include "printing/kqrprinttextmodel.h"

// Filled by the CWkTexts constructor and read again by resetModel.
QStringList CWkTexts::TextList;

namespace
{
// Made by the first self() call and kept afterwards; nothing in this file deletes it.
CWkTexts *s_self = nullptr;

// Built when the instance is made, so the list speaks the running interface language.
QStringList defaultTexts()
{
    // A text's position is its id for text(), as the trailing numbers show. Some texts appear at
    // more than one position, and 71 is an empty reserved slot, yet each keeps its own id, so
    // removing, merging or inserting entries would shift every later id. Text 40 uses ${...}
    // markers instead of %n, so QString::arg does not fill them.
    return {
        QObject::tr("Wetter:"),                                                                // 0
        QObject::tr("Temperatur: %1°C"),                                                       // 1
        QObject::tr("Luftfeuchtigkeit: %1%"),                                                  // 2
        QObject::tr(" um %1 Uhr"),                                                             // 3
        QObject::tr("Uhr"),                                                                    // 4
        QObject::tr("Temperatur: %1°C, Luftfeuchtigkeit: %2% um %3 Uhr"),                      // 5
        QObject::tr("Anwesende:"),                                                             // 6
        QObject::tr("Bau-Besetzung:"),                                                         // 7
        QObject::tr("%1 Personen"),                                                            // 8
        QObject::tr("Leistungsstand:"),                                                        // 9
        QObject::tr("(siehe Fotos)"),                                                          // 10
        QObject::tr("Verzüge:"),                                                               // 11
        QObject::tr("Behinderungen:"),                                                         // 12
        QObject::tr("Abnahmen:"),                                                              // 13
        QObject::tr("Mängelliste"),                                                            // 14
        QObject::tr("Mängel:"),                                                                // 15
        QObject::tr("Mängel ohne Firmenzuordnung:"),                                           // 16
        QObject::tr("(siehe Fotos)"),                                                          // 17
        QObject::tr("Weisungen:"),                                                             // 18
        QObject::tr("Zusatzleistungen:"),                                                      // 19
        QObject::tr("Zusatzleistungen:"),                                                      // 20
        QObject::tr("Wichtige Baumaßnahmen:"),                                                 // 21
        QObject::tr("Prüfungen / Messungen:"),                                                 // 22
        QObject::tr("Eingriffe in Tragwerke:"),                                                // 23
        QObject::tr("Besondere Vorkommnisse:"),                                                // 24
        QObject::tr("Baustoffe:"),                                                             // 25
        QObject::tr("von Firma: %1"),                                                          // 26
        QObject::tr("Baustofftemperatur: %1°C"),                                               // 27
        QObject::tr("Verarbeitungsbedingungen: %1"),                                           // 28
        QObject::tr("Arbeitsabläufe: %1"),                                                     // 29
        QObject::tr("Probekörper:"),                                                           // 30
        QObject::tr("Es wurden Probekörper hergestellt. Siehe hierzu anliegendes Protokoll."), // 31
        QObject::tr("Pläne und Dokumente:"),                                                   // 32
        QObject::tr("Übergeben an: %1"),                                                       // 33
        QObject::tr("Bild %1 von %2 von Leistungsstand"),                                      // 34
        QObject::tr("Bild %1 von %2 von Mängel"),                                              // 35
        QObject::tr("Bild %1 von %2 von Behinderungen"),                                       // 36
        QObject::tr("Datum: %1"),                                                              // 37
        QObject::tr("Alle Rechte vorbehalten."),                                               // 38
        QObject::tr("Baubericht-Nr.: %1"),                                                     // 39
        QObject::tr("Seite ${page.cur}/${page.count}"),                                        // 40
        QObject::tr("Baubericht-Nr.:"),                                                        // 41
        QObject::tr("Baubegehung vom %1"),                                                     // 42
        QObject::tr("Baubegehung vom:"),                                                       // 43
        QObject::tr("Ort        Datum        Unterschrift Bauleitung"),                        // 44
        QObject::tr("Dokument: %1"),                                                           // 45
        QObject::tr("Sonstige Notizen:"),                                                      // 46
        QObject::tr("Telefonnotizen:"),                                                        // 47
        QObject::tr("Bedenkenanmeldungen:"),                                                   // 48
        QObject::tr("%1 Mannstunden"),                                                         // 49
        QObject::tr("Baubesetzung und Stundenlisten:"),                                        // 50
        QObject::tr("Baustellenbesetzung am %1:"),                                             // 51
        QObject::tr("Gesamtstunden nach Firmen:"),                                             // 52
        QObject::tr("am %2"),                                                                  // 53
        QObject::tr("vom %2 bis %3"),                                                          // 54
        QObject::tr("%1 Mannstunden"),                                                         // 55
        QObject::tr("- ohne Firmenzuordnung -"),                                               // 56
        QObject::tr("keine Stunden erfasst"),                                                  // 57
        QObject::tr("Geräte und Maschinen:"),                                                  // 58
        QObject::tr("Zugang: %1 Uhr"),                                                         // 59
        QObject::tr("Abgang: %1 Uhr"),                                                         // 60
        QObject::tr("Stillstand: "),                                                           // 61
        QObject::tr("Einsatzzeit: "),                                                          // 62
        QObject::tr("Stillstandsgründe: %1"),                                                  // 63
        QObject::tr("Einsatzzeiten:\n"),                                                       // 64
        QObject::tr("Stillstandszeiten:\n"),                                                   // 65
        QObject::tr("Leistungszeit: "),                                                        // 66
        QObject::tr("Notiz: "),                                                                // 67
        QObject::tr("Summen:"),                                                                // 68
        QObject::tr("Geräteeinsatz Zusammenfassung"),                                          // 69
        QObject::tr("Geräteeinsatz nach Firmen"),                                              // 70
        QString(),                                                                             // 71: reserved
        QObject::tr("Bild %1 von %2 von Wichtige Baumaßnahmen"),                               // 72
        QObject::tr("Bild %1 von %2 von Baustoffe"),                                           // 73
        QObject::tr("(siehe Fotos)"),                                                          // 74
        QObject::tr("(siehe Fotos)"),                                                          // 75
        QObject::tr("Bilder zum Leistungsstand"),                                              // 76
        QObject::tr("Bilder zur Mängelerfassung"),                                             // 77
        QObject::tr("Bilder zu Behinderungen"),                                                // 78
        QObject::tr("Bilder zu Wichtige Baumaßnahmen"),                                        // 79
        QObject::tr("Bilder zu Baustoffen"),                                                   // 80
        QObject::tr("1 Bild im Anhang"),                                                       // 81
        QObject::tr("%1 Bilder im Anhang"),                                                    // 82
        QObject::tr("Bild %1 von %2 zu Mangel:"),                                              // 83
        QObject::tr("Bilder mit Mangelzuordnung"),                                             // 84
        QObject::tr("Bilder ohne Mangelzuordnung"),                                            // 85
        QObject::tr("(siehe Foto)"),                                                           // 86
        QObject::tr("(siehe %1 Fotos)"),                                                       // 87
    };
}
} // namespace

// Makes the instance on first use, so its texts keep the interface language active at that moment.
CWkTexts *CWkTexts::self()
{
    if (!s_self)
        s_self = new CWkTexts();
    return s_self;
}

// TextList has to be filled before the model is built from it; the model gets this as its parent.
CWkTexts::CWkTexts()
{
    TextList = defaultTexts();
    model = new KQRPrintTextModel(TextList, this);
}

QString CWkTexts::text(int id) const
{
    return model->text(id);
}

// Hands TextList to the model's initSettings again. The list itself is not rebuilt, so it keeps
// the translations from construction time.
void CWkTexts::resetModel()
{
    model->initSettings(TextList);
}
