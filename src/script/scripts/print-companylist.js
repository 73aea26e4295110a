// Both company lists of the project as tables.
(function() {
    var out = setupPrintout(tr("Firmenliste"));
    var lists = [[tr("Firmenliste 1"), document.modelCompany1()], [tr("Firmenliste 2"), document.modelCompany2()]];
    for (var l = 0; l < lists.length; ++l) {
        var m = lists[l][1];
        var rows = [];
        var n = m.rowCount();
        for (var r = 0; r < n; ++r) {
            rows.push([text(m.data(r, "type")), companyName(m.data(r, "id")),
                       (text(m.data(r, "street")) + " " + text(m.data(r, "plz")) + " " + text(m.data(r, "city"))).trim(),
                       [text(m.data(r, "telephone")), text(m.data(r, "mobile")), text(m.data(r, "email"))]
                           .filter(function(s) { return s !== ""; }).join(", ")]);
        }
        if (rows.length === 0)
            continue;
        printHeading(out, lists[l][0]);
        printTable(out, [tr("Funktion"), tr("Name"), tr("Anschrift"), tr("Kontakt")], [20, 25, 28, 27], rows);
    }
})();
