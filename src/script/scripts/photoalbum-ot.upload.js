// Uploaded photo album: comments only.
writeUploadAlbum("ot");
