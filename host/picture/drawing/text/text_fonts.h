// The fonts text is drawn with stay open between runs: Pango keeps a font map
// for each thread that draws (given back when the thread ends), fontconfig its
// caches for the process.
#pragma once

// Gives back the calling thread's font map and fontconfig's caches. For the end
// of a program, once no other thread draws text, so that a leak checker sees
// the program's own leaks only; text drawn after it opens the fonts again.
void releaseTextFonts();
