// Uploaded photo album: plain layout.
writeUploadAlbum("plain");
