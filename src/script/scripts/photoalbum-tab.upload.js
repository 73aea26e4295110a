// Uploaded photo album: tab layout.
writeUploadAlbum("tab");
