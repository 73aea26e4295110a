// Daily reports: every field of each report in task.entry_ids, one report after the other.

function rowsOf(model, columns) {
    var rows = [];
    var n = model.rowCount();
    for (var r = 0; r < n; ++r) {
        var row = [];
        for (var c = 0; c < columns.length; ++c) {
            var col = columns[c];
            var v;
            if (col.indexOf("+") >= 0)
                v = col.split("+").map(function(c) { return text(model.data(r, c)); })
                       .filter(function(s) { return s !== ""; }).join(" / ");
            else if (col === "company_id")
                v = companyName(model.data(r, "company_id"));
            else if (/date$/.test(col))
                v = formatDate(model.data(r, col));
            else if (/time|timefrom|timeto/.test(col) && !/operating_time/.test(col))
                v = formatTime(model.data(r, col));
            else
                v = text(model.data(r, col));
            row.push(v);
        }
        rows.push(row);
    }
    return rows;
}

function printSection(out, title, model, head, columns, widths) {
    var rows = rowsOf(model, columns);
    if (rows.length === 0)
        return;
    printHeading(out, title);
    printTable(out, head, widths, rows);
}

function printLongText(out, title, value) {
    if (isEmpty(value))
        return;
    printHeading(out, title);
    out.createText("f2", "black", text(value));
    out.createNewSpace();
}

function printEntry(out, id) {
    var all = document.modelEntryAll();
    var row = all.rowById(id);
    if (row < 0)
        return;
    var e = function(col) { return all.data(row, col); };
    var project = document.modelKqr();

    out.createText("f1", "black", tr("Bautagesbericht") + " " + text(e("number")));
    out.createNewSpace();
    printFields(out, [
        [tr("Projekt"), project.dataById(1, "name")],
        [tr("Datum"), formatDate(e("inspection_date"))],
        [tr("Begehung"), formatTime(e("inspection_time_from")) + " - " + formatTime(e("inspection_time_to"))],
        [tr("Wetter"), [text(e("env_weather1")), text(e("env_weather2")), text(e("env_weather3"))]
                           .filter(function(s) { return s !== ""; }).join(", ")],
        [tr("Uhrzeit Wetter"), formatTime(e("env_time"))],
        [tr("Temperatur"), isEmpty(e("env_temperature")) ? "" : text(e("env_temperature")) + " \u00b0C"],
        [tr("Luftfeuchtigkeit"), isEmpty(e("env_humidity")) ? "" : text(e("env_humidity")) + " %"]
    ]);

    printSection(out, tr("Anwesende"), document.modelEntryAttendee(id), [tr("Firma"), tr("Bemerkung")],
                 ["company_id", "comment"], [45, 55]);

    var wf = document.modelEntryWorkforce(id);
    var tr_ = document.modelEntryTimeRecording(id);
    var wrows = [];
    var nw = wf.rowCount();
    var nt = tr_.rowCount();
    for (var w = 0; w < nw; ++w) {
        var wid = wf.data(w, "id");
        wrows.push([companyName(wf.data(w, "company_id")), text(wf.data(w, "person_type")), text(wf.data(w, "comment")), "", ""]);
        for (var t = 0; t < nt; ++t) {
            if (tr_.data(t, "workforce_id") !== wid)
                continue;
            wrows.push(["", text(tr_.data(t, "person_count")) + " x " + text(tr_.data(t, "person_type")), "",
                        formatTime(tr_.data(t, "time_from")) + " - " + formatTime(tr_.data(t, "time_to")),
                        text(tr_.data(t, "hours"))]);
        }
    }
    if (wrows.length > 0) {
        printHeading(out, tr("Arbeitskr\u00e4fte"));
        printTable(out, [tr("Firma"), tr("Personal"), tr("Bemerkung"), tr("Zeit"), tr("Stunden")],
                   [30, 25, 20, 15, 10], wrows);
    }

    printLongText(out, tr("Baufortschritt"), e("progress"));
    printLongText(out, tr("M\u00e4ngel"), e("deficiencies"));
    printLongText(out, tr("Pr\u00fcfungen"), e("tests"));
    printLongText(out, tr("Eingriffe"), e("interventions"));
    printLongText(out, tr("Besondere Vorkommnisse"), e("special_incidents"));

    var progressHead = [tr("Firma"), tr("Beschreibung"), tr("Datum")];
    var progressCols = ["company_id", "description", "date"];
    printSection(out, tr("Behinderungen"), document.modelEntryDelay(id), progressHead, progressCols, [30, 55, 15]);
    printSection(out, tr("Unterbrechungen"), document.modelEntryObstruction(id), progressHead, progressCols,
                 [30, 55, 15]);
    printSection(out, tr("Abnahmen"), document.modelEntryAcceptance(id), progressHead, progressCols, [30, 55, 15]);
    printSection(out, tr("M\u00e4ngelliste"), document.modelEntryDfcy(id),
                 [tr("Firma"), tr("Beschreibung"), tr("Raum"), tr("Raumbuch"), tr("Frist")],
                 ["company_id", "description", "roomname", "roombook_number", "date"], [25, 40, 12, 11, 12]);
    printSection(out, tr("Anordnungen"), document.modelEntryDirective(id), [tr("Firma"), tr("Beschreibung")],
                 ["company_id", "description"], [30, 70]);
    printSection(out, tr("Zusatzleistungen"), document.modelEntryAuxiliaryservice(id),
                 [tr("Firma"), tr("Beschreibung")], ["company_id", "description"], [30, 70]);
    printSection(out, tr("Bauma\u00dfnahmen"), document.modelEntryConstructionmeasure(id),
                 [tr("Firma"), tr("Von"), tr("Bis"), tr("Ort"), tr("KKS"), tr("Beschreibung")],
                 ["company_id", "timefrom", "timeto", "location", "kks", "description"], [20, 9, 9, 15, 12, 35]);
    printSection(out, tr("Baustoffe"), document.modelEntryConstructionmaterial(id),
                 [tr("Firma"), tr("Baustoff"), tr("Menge"), tr("Verarbeitung"), tr("Temp."),
                  tr("Bemerkung / Dokument")],
                 ["company_id", "material", "quantity+unit", "process", "material_temperature",
                  "conditions+workflow+note+document"],
                 [18, 22, 10, 13, 7, 30]);
    printSection(out, tr("Planlieferungen"), document.modelEntryScheduleddelivery(id),
                 [tr("Firma"), tr("Nummer"), tr("Index"), tr("Datum"), tr("Bemerkung"), tr("Dokument")],
                 ["company_id", "deliverynumber", "deliveryindex", "deliverydate", "comment", "document"],
                 [20, 10, 8, 12, 30, 20]);
    printSection(out, tr("Telefonnotizen"), document.modelEntryTelephoneNotice(id),
                 [tr("Firma"), tr("Uhrzeit"), tr("Beschreibung")], ["company_id", "time", "description"], [30, 10, 60]);
    printSection(out, tr("Bedenken"), document.modelEntryConcern(id), [tr("Firma"), tr("Beschreibung")],
                 ["company_id", "description"], [30, 70]);
    printSection(out, tr("Ger\u00e4te"), document.modelEntryEquipment(id),
                 [tr("Firma"), tr("Ger\u00e4t"), tr("Einsatzort"), tr("Ein"), tr("Aus"), tr("Betrieb"),
                  tr("Ausfall"), tr("Bemerkung")],
                 ["company_id", "equipment", "operating_zone", "entry_time", "exit_time", "operating_time",
                  "downtime", "downtime_reasons+comment"],
                 [16, 17, 15, 8, 8, 9, 9, 18]);
    for (var k = 1; k <= 5; ++k) {
        printSection(out, tr("Fotos") + " " + k, document["modelEntryPhoto" + k](id),
                     [tr("Datum"), tr("Titel"), tr("Bemerkung")], ["date", "caption", "comment"], [15, 40, 45]);
    }
    printLongText(out, tr("Notiz"), e("notice"));
}

(function() {
    var out = setupPrintout(tr("Bautagesbericht"));
    for (var i = 0; i < task.entry_ids.length; ++i)
        printEntry(out, task.entry_ids[i]);
})();
