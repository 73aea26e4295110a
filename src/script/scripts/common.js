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

// --- Local photo albums: HTML pages in the private temp folder, the first opened in the browser.

function htmlEscape(s) {
    return text(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function fileUrl(path) {
    return "file://" + encodeURI(path).replace(/#/g, "%23").replace(/\?/g, "%3F");
}

// The photos of the reports include(id) accepts, in report order, as
// {report, date, caption, comment} plus what pictures(imageId) gives; a photo without a
// picture, or whose pictures() is null, is left out.
function collectAlbumPhotos(include, pictures) {
    var photos = [];
    var all = document.modelEntryAll();
    var n = all.rowCount();
    for (var r = 0; r < n; ++r) {
        var id = all.data(r, "id");
        if (!include(id))
            continue;
        for (var k = 1; k <= 5; ++k) {
            var m = document["modelEntryPhoto" + k](id);
            var c = m.rowCount();
            for (var i = 0; i < c; ++i) {
                var image = m.data(i, "photo_image_id");
                if (isEmpty(image) || image <= 0)
                    continue;
                var photo = pictures(image);
                if (photo === null)
                    continue;
                photo.report = text(all.data(r, "number"));
                photo.date = formatDate(m.data(i, "date"));
                photo.caption = m.data(i, "caption");
                photo.comment = m.data(i, "comment");
                photos.push(photo);
            }
        }
    }
    return photos;
}

// Every photo with a picture, in report order; image is the picture's id.
function albumPhotos() {
    return collectAlbumPhotos(function () { return true; }, function (image) { return {image: image}; });
}

// layout: "tab" a table with captions, "plain" one photo under the other, "ot" pictures only.
function writeLocalAlbum(layout) {
    var perPage = layout === "plain" ? 6 : 12;
    var photos = albumPhotos();
    var title = text(document.modelKqr().dataById(1, "name"));
    var pageCount = Math.max(1, Math.ceil(photos.length / perPage));
    var pages = [];
    for (var p = 0; p < pageCount; ++p)
        pages.push(document.getFreeTempFile("html"));
    for (p = 0; p < pageCount; ++p) {
        var out = io.api.openFileStream(pages[p], io.flags.WriteOnly | io.flags.Truncate | io.flags.Text);
        if (out === null)
            return;
        out.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                  htmlEscape(document.getTranslation(3) + title) + "</title></head><body>\n");
        out.write("<h1>" + htmlEscape(document.getTranslation(3) + title) + "</h1>\n<p>");
        if (p > 0)
            out.write("<a href=\"" + fileUrl(pages[p - 1]) + "\">" + document.getTranslation(1) + "</a> ");
        out.write((p + 1) + "/" + pageCount);
        if (p + 1 < pageCount)
            out.write(" <a href=\"" + fileUrl(pages[p + 1]) + "\">" + document.getTranslation(2) + "</a>");
        out.write("</p>\n");
        if (layout === "tab")
            out.write("<table>\n");
        var end = Math.min(photos.length, (p + 1) * perPage);
        for (var i = p * perPage; i < end; ++i) {
            var ph = photos[i];
            var full = fileUrl(document.getImagePath(ph.image));
            var thumb = fileUrl(document.getImageThumbnailPath(ph.image));
            var caption = htmlEscape(ph.report + " - " + ph.date + " - " + text(ph.caption));
            if (layout === "tab") {
                out.write("<tr><td><a href=\"" + full + "\"><img src=\"" + thumb + "\" alt=\"\"></a></td><td>" +
                          caption + "<br>" + htmlEscape(ph.comment) + "</td></tr>\n");
            } else if (layout === "plain") {
                out.write("<p><img src=\"" + full + "\" alt=\"\" style=\"max-width:100%\"><br>" + caption + "<br>" +
                          htmlEscape(ph.comment) + "</p>\n");
            } else {
                out.write("<a href=\"" + full + "\"><img src=\"" + thumb + "\" alt=\"" + caption + "\"></a>\n");
            }
        }
        if (layout === "tab")
            out.write("</table>\n");
        out.write("</body></html>\n");
        out.flush();
    }
    gui.api.shellExec(pages[0]);
}

// --- Uploaded photo albums: pages that link their pictures relatively, from the image folder
// beside the first page on the server.

// Photos of the chosen reports whose pictures could be written; image and thumbnail are
// the file names to link.
function uploadAlbumPhotos() {
    return collectAlbumPhotos(function (id) { return document.checkPhotoAlbumEntryId(id) === 1; },
                              function (image) {
                                  var full = document.getImagePath4Upload(image);
                                  var thumb = document.getImageThumbnailPath4Upload(image);
                                  return full === "" || thumb === "" ? null : {image: full, thumbnail: thumb};
                              });
}

// layout: "tab" a table with texts, "plain" one photo under the other with texts,
// "ot" one photo under the other with its comment only.
function writeUploadAlbum(layout) {
    var photos = uploadAlbumPhotos();
    var perPage = document.getPhotoAlbumPhotosPerPage();
    if (!(perPage >= 1))
        perPage = Math.max(1, photos.length);
    var pageCount = Math.max(1, Math.ceil(photos.length / perPage));
    var base = document.getPhotoAlbumFileName();
    var suffix = document.getPhotoAlbumFileSuffix();
    var folder = encodeURIComponent(document.getPhotoAlbumDir());
    var title = text(document.modelKqr().dataById(1, "name"));
    // The first page is the last temporary file asked for; the others lie beside it.
    var first = document.getFreeTempFile("html");
    var stem = first.substring(0, first.length - 5);
    function localPage(p) {
        return p === 0 ? first : stem + "_" + p + ".html";
    }
    function remotePage(p) {
        return encodeURIComponent(p === 0 ? base + "." + suffix : base + "_" + p + "." + suffix);
    }
    for (var p = 0; p < pageCount; ++p) {
        var out = io.api.openFileStream(localPage(p), io.flags.WriteOnly | io.flags.Truncate | io.flags.Text);
        if (out === null)
            return;
        var heading = htmlEscape(document.getTranslation(3) + title);
        out.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + heading +
                  "</title></head><body>\n<h1>" + heading + "</h1>\n<p>");
        if (p > 0)
            out.write("<a href=\"" + remotePage(p - 1) + "\">" + document.getTranslation(1) + "</a> ");
        out.write((p + 1) + "/" + pageCount);
        if (p + 1 < pageCount)
            out.write(" <a href=\"" + remotePage(p + 1) + "\">" + document.getTranslation(2) + "</a>");
        out.write("</p>\n");
        if (layout === "tab")
            out.write("<table>\n");
        var end = Math.min(photos.length, (p + 1) * perPage);
        for (var i = p * perPage; i < end; ++i) {
            var ph = photos[i];
            var link = "<a href=\"" + folder + "/" + encodeURIComponent(ph.image) + "\"><img src=\"" + folder + "/" +
                       encodeURIComponent(ph.thumbnail) + "\" alt=\"\"></a>";
            var caption = htmlEscape(ph.report + " - " + ph.date + " - " + text(ph.caption));
            if (layout === "tab")
                out.write("<tr><td>" + link + "</td><td>" + caption + "<br>" + htmlEscape(ph.comment) + "</td></tr>\n");
            else if (layout === "plain")
                out.write("<p>" + link + "<br>" + caption + "<br>" + htmlEscape(ph.comment) + "</p>\n");
            else
                out.write("<p>" + link + "<br>" + htmlEscape(ph.comment) + "</p>\n");
        }
        if (layout === "tab")
            out.write("</table>\n");
        out.write("</body></html>\n");
        out.flush();
    }
    document.setPhotoAlbumPageCnt(pageCount);
}
