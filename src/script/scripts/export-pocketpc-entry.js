// Writes the report task.entry_id to an exchange file the user chooses.
(function() {
    var all = document.modelEntryAll();
    var row = all.rowById(task.entry_id);
    if (row < 0) {
        gui.api.warning(tr("Export"), tr("Es ist kein Bautagesbericht ausgew\u00e4hlt."), gui.flags.Ok);
        return;
    }
    var path = gui.api.getSaveFileName(EXCHANGE_FILTER);
    if (path === "")
        return;
    var out = io.api.openFileStream(path, io.flags.WriteOnly | io.flags.Truncate | io.flags.Text);
    if (out === null) {
        gui.api.critical(tr("Export"), tr("Die Datei konnte nicht geschrieben werden."), gui.flags.Ok);
        return;
    }
    out.write(EXCHANGE_MAGIC + "\n");
    exchangeWriteRecord(out, "@entry", all, row, ENTRY_FIELDS);
    for (var s = 0; s < SECTIONS.length; ++s) {
        var sec = SECTIONS[s];
        var model = document["modelEntry" + sec.fn](task.entry_id);
        var n = model.rowCount();
        for (var r = 0; r < n; ++r) {
            var fields = sec.fields;
            if (sec.name === "entry_time_recording")
                fields = fields.concat(["workforce_id"]);
            exchangeWriteRecord(out, "@" + sec.name + " " + model.data(r, "id"), model, r, fields);
        }
    }
    out.write("@end\n");
    if (!out.flush())
        gui.api.critical(tr("Export"), tr("Die Datei konnte nicht geschrieben werden."), gui.flags.Ok);
})();
