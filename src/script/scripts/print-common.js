// Page frame of the printouts: head line, body frame, footer with page numbers (units: mm).

var PRINT_LEFT = 20, PRINT_RIGHT = 190, PRINT_TOP = 15, PRINT_BOTTOM = 282;

function mm(v) {
    return [print.flags.UNIT_MILLIMETRE, v];
}

// Tenths of a millimetre, for thin lines and spacing.
function lom(v) {
    return [print.flags.UNIT_LOMETRIC, v];
}

function percent(v) {
    return [print.flags.UNIT_PERCENT, v];
}

// Colours, fonts, the page with head and footer, and a layout that flows onto itself.
function setupPrintout(title) {
    print.manager.createColor("black", [0, 0, 0]);
    print.manager.createColor("grey", [128, 128, 128]);
    print.manager.createColor("mark", [255, 255, 0]);
    print.manager.setFlowHighlightColor("mark");
    createFonts();

    var page = print.manager.createPage("page");
    page.createText([print.flags.UNIT_MILLIMETRE, PRINT_LEFT, PRINT_TOP, PRINT_RIGHT, PRINT_TOP + 8], "f3", "black",
                    print.flags.ALIGN_LEFT, print.flags.VALIGN_TOP, title, false, true);
    page.createLine([print.flags.UNIT_MILLIMETRE, PRINT_LEFT, PRINT_TOP + 9, PRINT_RIGHT, PRINT_TOP + 9], "black",
                    lom(3));
    page.createLine([print.flags.UNIT_MILLIMETRE, PRINT_LEFT, PRINT_BOTTOM - 6, PRINT_RIGHT, PRINT_BOTTOM - 6], "grey",
                    lom(2));
    page.createText([print.flags.UNIT_MILLIMETRE, PRINT_LEFT, PRINT_BOTTOM - 5, PRINT_RIGHT, PRINT_BOTTOM], "f5",
                    "black", print.flags.ALIGN_RIGHT, print.flags.VALIGN_TOP,
                    tr("Seite") + " ${page.cur}/${page.count}");

    var layout = print.manager.createLayout("body", "body", "page", "frame");
    layout.createElement("frame", "", [print.flags.UNIT_MILLIMETRE, PRINT_LEFT, PRINT_TOP + 12, PRINT_RIGHT,
                                       PRINT_BOTTOM - 8]);
    return print.manager.createOutputLayout("body");
}

// A bold section head with a rule below.
function printHeading(out, title) {
    out.createSpace(print.flags.POSITION_LEFT, percent(100), mm(3));
    out.createText("f3", "black", title);
    out.createNewSpace();
    out.createLine(print.flags.POSITION_LEFT, percent(100), "black", lom(2));
    out.createSpace(print.flags.POSITION_LEFT, percent(100), mm(1));
}

// A table with the given column widths (percent of the body) and one row per entry of rows;
// each row is a list of texts. Nothing is printed for no rows.
function printTable(out, head, widths, rows) {
    if (rows.length === 0)
        return;
    var table = out.createTable(print.flags.POSITION_LEFT, percent(100));
    for (var c = 0; c < widths.length; ++c)
        table.addColumn(percent(widths[c]));
    table.setCellSpacing([print.flags.UNIT_LOMETRIC, 10, 5, 10, 5]);
    table.setBorder("grey", lom(1));
    table.setDrawBorder(true);
    table.setDrawCellBorder(true);
    table.addRow();
    for (c = 0; c < head.length; ++c)
        table.createText(c, "f2b", "black", head[c]);
    for (var r = 0; r < rows.length; ++r) {
        table.addRow();
        for (c = 0; c < rows[r].length; ++c)
            table.createText(c, "f2", "black", text(rows[r][c]));
    }
    out.createNewSpace();
}

// "Label: value" lines; empty values are left out.
function printFields(out, pairs) {
    for (var i = 0; i < pairs.length; ++i) {
        if (isEmpty(pairs[i][1]))
            continue;
        out.createText("f2", "black", pairs[i][0] + ": " + text(pairs[i][1]));
        out.createNewSpace();
    }
}
