// Report exchange with mobile devices: a plain text file of our own.
//
// File format (UTF-8 text, one item a line):
//   WERKOLOG-BERICHT 1                first line, the format and its version
//   @entry                            starts a report; its fields follow as name=value lines
//                                     and its section rows up to the next "@entry"
//   @<section> <old id>               a row of a report section, e.g. "@entry_attendee 12"
//   @end                              last line
// Values: "\\" stands for a backslash, "\n" for a line feed, "\r" for a carriage return;
// an empty value is written as "name=", a missing (null) value is left out.
// Time records name their workforce row by its old id in "workforce_id"; the import links them
// to the rows it creates. Company ids are kept: the file belongs to the same project.

var EXCHANGE_MAGIC = "WERKOLOG-BERICHT 1";
var EXCHANGE_FILTER = "Werkolog Bericht (*.wlb)";

var ENTRY_FIELDS = ["inspection_date", "inspection_time_from", "inspection_time_to", "env_time", "env_weather1",
                    "env_weather2", "env_weather3", "env_temperature", "env_humidity", "progress", "deficiencies",
                    "tests", "interventions", "special_incidents", "construction_material_sample", "notice",
                    "print_notice", "print_telephone_notice"];

// Sections: the name in the file, the document's model and append names, and the fields.
var SECTIONS = [
    {name: "entry_attendee", fn: "Attendee", fields: ["company_id", "comment", "pos"]},
    {name: "entry_workforce", fn: "Workforce",
     fields: ["company_id", "comment", "person_count", "person_type", "man_hours", "pos"]},
    {name: "entry_time_recording", fn: "TimeRecording",
     fields: ["person_count", "person_type", "time_from", "time_to", "breaks", "hours", "pos"]},
    {name: "entry_delay", fn: "Delay", fields: ["description", "company_id", "date", "roomname", "roombook_number", "pos"]},
    {name: "entry_obstruction", fn: "Obstruction",
     fields: ["description", "company_id", "date", "roomname", "roombook_number", "pos"]},
    {name: "entry_acceptance", fn: "Acceptance",
     fields: ["description", "company_id", "date", "roomname", "roombook_number", "pos"]},
    {name: "entry_deficiency", fn: "Dfcy", fields: ["description", "company_id", "date", "roomname", "roombook_number", "pos"]},
    {name: "entry_directive", fn: "Directive", fields: ["description", "company_id", "pos"]},
    {name: "entry_auxiliaryservice", fn: "Auxiliaryservice", fields: ["description", "company_id", "pos"]},
    {name: "entry_constructionmeasure", fn: "Constructionmeasure",
     fields: ["description", "timefrom", "timeto", "company_id", "location", "kks", "pos"]},
    {name: "entry_constructionmaterial", fn: "Constructionmaterial",
     fields: ["material", "quantity", "unit", "process", "company_id", "material_temperature", "conditions",
              "workflow", "note", "document", "pos"]},
    {name: "entry_scheduleddelivery", fn: "Scheduleddelivery",
     fields: ["deliverynumber", "deliveryindex", "deliverydate", "company_id", "comment", "document", "pos"]},
    {name: "entry_telephone_notice", fn: "TelephoneNotice", fields: ["description", "company_id", "time", "pos"]},
    {name: "entry_concern", fn: "Concern", fields: ["description", "company_id", "pos"]},
    {name: "entry_equipment", fn: "Equipment",
     fields: ["equipment", "operating_zone", "company_id", "entry_time", "exit_time", "operating_time", "downtime",
              "downtime_reasons", "comment", "pos"]}
];

function exchangeEscape(v) {
    return String(v).replace(/\\/g, "\\\\").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
}

function exchangeUnescape(s) {
    return s.replace(/\\(.)/g, function(all, c) {
        return c === "n" ? "\n" : c === "r" ? "\r" : c;
    });
}

function exchangeWriteRecord(stream, head, model, row, fields) {
    stream.write(head + "\n");
    for (var i = 0; i < fields.length; ++i) {
        var v = model.data(row, fields[i]);
        if (v !== null && v !== undefined)
            stream.write(fields[i] + "=" + exchangeEscape(v) + "\n");
    }
}
