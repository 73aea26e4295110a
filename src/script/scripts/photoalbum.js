// Local photo album: plain layout.
writeLocalAlbum("plain");
