// Reads an exchange file the user chooses into new reports, one for each "@entry" record.
//
// The file comes from outside: names from it are only ever keys of the maps below, stored
// with a prefix, so "constructor", "__proto__" or "hasOwnProperty" are plain unknown names and
// never reach an object's own machinery. Every value is checked against its column, and
// whatever is refused is named at the end. A row section the database refuses undoes the
// whole import.
(function() {
    function Names() {
        this.keys = {};
    }
    Names.prototype.has = function(name) {
        return Object.prototype.hasOwnProperty.call(this.keys, "k" + name);
    };
    Names.prototype.get = function(name) {
        return this.has(name) ? this.keys["k" + name] : undefined;
    };
    Names.prototype.set = function(name, value) {
        this.keys["k" + name] = value;
    };

    var path = gui.api.getOpenFileName(EXCHANGE_FILTER);
    if (path === "")
        return;
    var input = io.api.openFileStream(path, io.flags.ReadOnly | io.flags.Text);
    if (input === null || input.readLine() !== EXCHANGE_MAGIC) {
        gui.api.critical(tr("Import"), tr("Die Datei ist keine Bericht-Austauschdatei."), gui.flags.Ok);
        return;
    }
    var records = [];
    var current = null;
    while (!input.atEnd()) {
        var line = input.readLine();
        if (line.charAt(0) === "@") {
            if (line === "@end")
                break;
            var head = line.substring(1).split(" ");
            current = {name: head[0], oldId: head.length > 1 ? head[1] : "", values: new Names()};
            records.push(current);
        } else if (current !== null) {
            var eq = line.indexOf("=");
            if (eq > 0)
                current.values.set(line.substring(0, eq), exchangeUnescape(line.substring(eq + 1)));
        }
    }
    if (records.length === 0 || records[0].name !== "entry") {
        gui.api.critical(tr("Import"), tr("Die Datei enth\u00e4lt keinen Bericht."), gui.flags.Ok);
        return;
    }

    var refused = [];
    function refuseValue(record, field, value) {
        var shown = String(value);
        if (shown.length > 40)
            shown = shown.substring(0, 40) + "\u2026";
        refused.push(tr("%1: %2 = \u201e%3\u201c ist kein g\u00fcltiger Wert")
                         .replace("%1", record).replace("%2", field).replace("%3", shown));
    }
    // Sets the record's known fields; a value that does not fit its column is named, not stored.
    function setFields(model, row, record, fields, values) {
        for (var f = 0; f < fields.length; ++f) {
            var name = fields[f];
            if (!values.has(name))
                continue;
            if (!model.setData(row, name, values.get(name)))
                refuseValue(record, name, values.get(name));
        }
    }
    function fail(what) {
        document.rollbackTransaction();
        gui.api.critical(tr("Import"),
                         tr("Der Bericht konnte nicht importiert werden: Die Datenbank hat die Zeilen von %1 nicht angenommen.\nEs wurde nichts ge\u00e4ndert.")
                             .replace("%1", what),
                         gui.flags.Ok);
    }

    var byName = new Names();
    for (var s = 0; s < SECTIONS.length; ++s)
        byName.set(SECTIONS[s].name, SECTIONS[s]);
    var unknown = new Names();
    var unknownNames = [];

    // One report: its "@entry" record at first and the section records up to the next "@entry".
    // Old ids of workforce rows count within their report only. False when the database refused.
    function importReport(first, end) {
        var all = document.modelEntryAll();
        var row = document.appendEntry();
        if (row < 0) {
            fail("entry");
            return false;
        }
        var id = all.data(row, "id");
        setFields(all, row, "entry", ENTRY_FIELDS, records[first].values);
        if (!all.submitAll()) {
            fail("entry");
            return false;
        }
        var workforce = new Names();
        var touched = [];
        for (var i = first + 1; i < end; ++i) {
            var rec = records[i];
            var sec = byName.get(rec.name);
            if (sec === undefined) {
                if (!unknown.has(rec.name)) {
                    unknown.set(rec.name, true);
                    unknownNames.push(rec.name);
                }
                continue;
            }
            var model = document["modelEntry" + sec.fn](id);
            var r;
            if (sec.name === "entry_time_recording") {
                var wf = workforce.get(rec.values.get("workforce_id"));
                if (wf === undefined) {
                    refused.push(tr("%1: ohne ihre Zeile der Baustellenbesetzung").replace("%1", rec.name));
                    continue;
                }
                r = document.appendEntryTimeRecording(id, wf);
            } else {
                r = document["appendEntry" + sec.fn](id);
            }
            if (r < 0) {
                fail(rec.name);
                return false;
            }
            setFields(model, r, rec.name, sec.fields, rec.values);
            if (sec.name === "entry_workforce") {
                // The id is read before the submit: that sorts the rows by position anew, and row r
                // may then be another workforce row.
                workforce.set(rec.oldId, model.data(r, "id"));
                // Time records need the workforce row in the database first.
                if (!model.submitAll()) {
                    fail(rec.name);
                    return false;
                }
            }
            if (touched.indexOf(sec) < 0)
                touched.push(sec);
        }
        for (var t = 0; t < touched.length; ++t) {
            if (!document["modelEntry" + touched[t].fn](id).submitAll()) {
                fail(touched[t].name);
                return false;
            }
        }
        return true;
    }

    // Every "@entry" starts a report of its own: its rows belong to it, never to the one before.
    document.beginTransaction();
    var start = 0;
    while (start < records.length) {
        var next = start + 1;
        while (next < records.length && records[next].name !== "entry")
            ++next;
        if (!importReport(start, next))
            return;
        start = next;
    }
    if (!document.endTransaction()) {
        gui.api.critical(tr("Import"), tr("Der Bericht konnte nicht gespeichert werden.\nEs wurde nichts ge\u00e4ndert."),
                         gui.flags.Ok);
        return;
    }
    for (var u = 0; u < unknownNames.length; ++u)
        refused.push(tr("unbekannter Abschnitt \u201e%1\u201c").replace("%1", unknownNames[u]));
    if (refused.length > 0) {
        var shown = refused.slice(0, 20);
        if (refused.length > 20)
            shown.push(tr("und %1 weitere").replace("%1", refused.length - 20));
        gui.api.warning(tr("Import"),
                        tr("Der Bericht wurde importiert. Nicht \u00fcbernommen wurde:\n") + shown.join("\n"),
                        gui.flags.Ok);
    }
})();
