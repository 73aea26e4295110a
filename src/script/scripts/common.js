// Helpers shared by every script task. Files here are ASCII: other letters as \u escapes.

function isEmpty(v) {
    return v === null || v === undefined || String(v) === "";
}

function text(v) {
    return isEmpty(v) ? "" : String(v);
}

// "2014-03-04" -> "04.03.2014"
function formatDate(v) {
    var s = text(v);
    var m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s);
    return m ? m[3] + "." + m[2] + "." + m[1] : s;
}

// "07:30:00" -> "07:30"
function formatTime(v) {
    var s = text(v);
    var m = /^(\d{2}):(\d{2})/.exec(s);
    return m ? m[1] + ":" + m[2] : s;
}

// The display name of a company row of either company list.
function companyName(id) {
    if (isEmpty(id) || id <= 0)
        return "";
    var lists = [document.modelCompany1(), document.modelCompany2()];
    for (var i = 0; i < lists.length; ++i) {
        var row = lists[i].rowById(id);
        if (row >= 0) {
            var name = text(lists[i].data(row, "company"));
            if (name === "")
                name = (text(lists[i].data(row, "firstname")) + " " + text(lists[i].data(row, "lastname"))).trim();
            return name;
        }
    }
    return "";
}
