// The fonts text is drawn with stay open between runs: Pango keeps a font map
// for each thread that draws (given back when the thread ends), fontconfig its
// caches for the process.
#pragma once

// For a program of our own (pict), before any text is drawn: fontconfig reads
// the system's font folders and caches but none of its rule files, whose
// reading costs more than drawing a small picture. Text is drawn the same:
// the font table names each face by its family, and metrics are unhinted.
// Not for a toolkit plugin, whose process keeps its own font settings.
void useFontFoldersOnly();

// Gives back the calling thread's font map and fontconfig's caches. For the end
// of a program, once no other thread draws text, so that a leak checker sees
// the program's own leaks only; text drawn after it opens the fonts again.
void releaseTextFonts();
