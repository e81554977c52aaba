// Cairo hands back an object in an error state, not null, when it cannot
// make one (a surface wider than it takes, no memory): each is checked
// where it is made, before its data or its use.
#pragma once

#include <cairo.h>

#include <string>

// True when Cairo made the surface; otherwise false with "cannot draw the
// drawing (Cairo's reason)" and the surface destroyed.
bool surfaceMade(cairo_surface_t* surface, std::string* error);
// Likewise for a pattern.
bool patternMade(cairo_pattern_t* pattern, std::string* error);
// True while the context draws; false with its reason once it has failed
// (a path, a group or a source it could not make).
bool contextDrawing(cairo_t* cr, std::string* error);
