// Writes both company lists to an exchange file (same text format as reports, see
// importexport-common.js), one "@company" record a row.
(function() {
    var path = gui.api.getSaveFileName(EXCHANGE_FILTER);
    if (path === "")
        return;
    var out = io.api.openFileStream(path, io.flags.WriteOnly | io.flags.Truncate | io.flags.Text);
    if (out === null)
        return;
    var fields = ["category", "type", "firstname", "lastname", "company", "street", "plz", "city", "telephone",
                  "telefax", "mobile", "email", "pos"];
    out.write(EXCHANGE_MAGIC + "\n");
    var lists = [document.modelCompany1(), document.modelCompany2()];
    for (var l = 0; l < lists.length; ++l) {
        var n = lists[l].rowCount();
        for (var r = 0; r < n; ++r)
            exchangeWriteRecord(out, "@company " + lists[l].data(r, "id"), lists[l], r, fields);
    }
    out.write("@end\n");
    out.flush();
})();
