// Reads an exchange file the user chooses into a new report.
(function() {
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
            current = {name: head[0], oldId: head.length > 1 ? Number(head[1]) : 0, values: {}};
            records.push(current);
        } else if (current !== null) {
            var eq = line.indexOf("=");
            if (eq > 0)
                current.values[line.substring(0, eq)] = exchangeUnescape(line.substring(eq + 1));
        }
    }
    if (records.length === 0 || records[0].name !== "entry") {
        gui.api.critical(tr("Import"), tr("Die Datei enth\u00e4lt keinen Bericht."), gui.flags.Ok);
        return;
    }

    document.beginTransaction();
    var all = document.modelEntryAll();
    var row = document.appendEntry();
    if (row < 0) {
        document.endTransaction();
        return;
    }
    var id = all.data(row, "id");
    for (var k in records[0].values) {
        if (ENTRY_FIELDS.indexOf(k) >= 0)
            all.setData(row, k, records[0].values[k]);
    }
    all.submitAll();

    var byName = {};
    for (var s = 0; s < SECTIONS.length; ++s)
        byName[SECTIONS[s].name] = SECTIONS[s];
    var workforce = {};
    var touched = [];
    for (var i = 1; i < records.length; ++i) {
        var rec = records[i];
        var sec = byName[rec.name];
        if (sec === undefined)
            continue;
        var model = document["modelEntry" + sec.fn](id);
        var r;
        if (sec.name === "entry_time_recording") {
            var wf = workforce[rec.values["workforce_id"]];
            if (wf === undefined)
                continue;
            r = document.appendEntryTimeRecording(id, wf);
        } else {
            r = document["appendEntry" + sec.fn](id);
        }
        if (r < 0)
            continue;
        for (var f = 0; f < sec.fields.length; ++f) {
            var name = sec.fields[f];
            if (rec.values.hasOwnProperty(name))
                model.setData(r, name, rec.values[name]);
        }
        if (sec.name === "entry_workforce") {
            workforce[rec.oldId] = model.data(r, "id");
            // Time records need the workforce row in the database first.
            model.submitAll();
        }
        if (touched.indexOf(sec.fn) < 0)
            touched.push(sec.fn);
    }
    for (var t = 0; t < touched.length; ++t)
        document["modelEntry" + touched[t]](id).submitAll();
    document.endTransaction();
})();
