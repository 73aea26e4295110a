// What a screen reader says for the editor's fields: the label the screen shows beside each.
#include "editor/report/kqrentrywidget.h"

namespace
{
// Turns label text into a spoken name: whitespace is collapsed, every trailing colon is dropped,
// then the text is trimmed again, since a colon after a space leaves one behind; "Datum :" becomes
// "Datum".
QString labelName(const QString &text)
{
    QString name = text.simplified();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}
} // namespace

// Pairs each field with the label beside it and uses that label's text as the field's name; the
// pairs are fixed here, so a field added to the form is named only once it is listed.
void KQREntryWidget::nameByLabels()
{
    const QList<QPair<QLabel *, QWidget *>> labelled = {
        {form.label, form.entrydataInspectionDate},
        {form.label_2, form.entrydataInspectionTimeFrom},
        {form.label_4, form.entrydataInspectionTimeTo},
        {form.label_6, form.entrydataEnvWeather1},
        {form.label_7, form.entrydataEnvTemperature},
        {form.label_31, form.entrydataEnvWeather2},
        {form.label_8, form.entrydataEnvHumidity},
        {form.label_32, form.entrydataEnvWeather3},
        {form.label_9, form.entrydataEnvTime},
        {form.label_19, form.entrydataAcceptance},
        {form.label_15, form.entrydataProgress},
        {form.label_33, form.entrydataSpecialIncident},
        {form.label_14, form.entrydataAttendees},
        {form.label_13, form.entrydataWorkforce},
        {form.label_16, form.entrydataDfcy},
        {form.label_18, form.entrydataDelay},
        {form.label_25, form.entrydataObstruction},
        {form.label_22, form.entrydataConstructionMeasures},
        {form.label_23, form.entrydataDirective},
        {form.label_24, form.entrydataIntervention},
        {form.label_21, form.entrydataAuxiliaryService},
        {form.label_34, form.entrydataTelephoneNotice},
        {form.label_29, form.entrydataConcern},
        {form.label_20, form.entrydataTests},
        {form.label_35, form.entrydataNotice},
        {form.label_36, form.entrydataConstructionMaterial},
        {form.label_27, form.entrydataScheduledDelivery},
        {form.label_28, form.entrydataEquipment},
    };
    // The tool tip's words stay as the description.
    for (const auto &pair : labelled) {
        // The buddy link lets the label's mnemonic move focus to the field.
        pair.first->setBuddy(pair.second);
        // This must come before the name is replaced below; a second run of this method would copy
        // the label name into the description instead.
        pair.second->setAccessibleDescription(pair.second->accessibleName());
        // Table views take the label through setTableName rather than an accessible name.
        if (auto *view = qobject_cast<KQRTableView *>(pair.second))
            view->setTableName(labelName(pair.first->text()));
        else
            pair.second->setAccessibleName(labelName(pair.first->text()));
    }
    // "bis" alone says nothing.
    form.entrydataInspectionTimeTo->setAccessibleName(tr("Uhrzeit bis"));

    // Buttons that look alike say which section they belong to.
    const QList<QPair<QAbstractButton *, QLabel *>> sectionButtons = {
        {form.pushButtonPhotos1, form.label_15},
        {form.pushButtonSketch1, form.label_15},
        {form.pushButtonPhotos2, form.label_16},
        {form.pushButtonSketch2, form.label_16},
        {form.pushButtonPhotos3, form.label_25},
        {form.pushButtonSketch3, form.label_25},
        {form.pushButtonPhotos4, form.label_22},
        {form.pushButtonPhotos5, form.label_36},
        {form.entrydataPrintTelephoneNotice, form.label_34},
        {form.entrydataPrintNotice, form.label_35},
    };
    // Several buttons share one label, so each name is the button text plus its section: "Fotos"
    // beside "Fortschritt:" gives "Fotos: Fortschritt".
    for (const auto &pair : sectionButtons) {
        pair.first->setAccessibleName(pair.first->text() + QStringLiteral(": ") +
                                      labelName(pair.second->text()));
        // The tool tip is read at this point, so it must already be set for the description to
        // carry it.
        pair.first->setAccessibleDescription(pair.first->toolTip());
    }
}
