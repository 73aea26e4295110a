// An empty daily report form: the section heads with room to write by hand.
(function() {
    var out = setupPrintout(tr("Bautagesbericht"));
    out.createText("f1", "black", tr("Bautagesbericht") + " " + tr("Nr.") + " ________");
    out.createNewSpace();
    printFields(out, [[tr("Projekt"), document.modelKqr().dataById(1, "name")]]);
    var heads = [tr("Datum / Begehung"), tr("Wetter"), tr("Anwesende"), tr("Arbeitskr\u00e4fte"), tr("Baufortschritt"),
                 tr("M\u00e4ngel"), tr("Behinderungen"), tr("Anordnungen"), tr("Bemerkungen")];
    for (var i = 0; i < heads.length; ++i) {
        printHeading(out, heads[i]);
        out.createSpace(print.flags.POSITION_LEFT, percent(100), mm(18));
    }
})();
