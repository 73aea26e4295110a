#pragma once

// The editor's symbol buttons and markers ask for "Arial", "Arial Unicode MS", "Wingdings",
// "Apple Symbols" and "Lucida Sans Unicode". Maps each to installed families that hold the
// characters they are asked for. Call once at start, before the first editor opens.
void installEditorFontSubstitutions();
