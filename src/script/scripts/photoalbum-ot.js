// Local photo album: ot layout.
writeLocalAlbum("ot");
