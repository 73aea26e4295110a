// Local photo album: tab layout.
writeLocalAlbum("tab");
