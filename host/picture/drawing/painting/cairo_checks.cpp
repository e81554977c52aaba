/*
 * Turns the status Cairo keeps in an object into a bool and a message; a failed surface or pattern
 * is also released, a failed context left to its owner.
 */
#include "host/picture/drawing/painting/cairo_checks.h"

namespace {

bool succeeded(cairo_status_t status, std::string* error) {
  // Success leaves error untouched, so a message already there stays.
  if (status == CAIRO_STATUS_SUCCESS) return true;
  *error = std::string("cannot draw the drawing (") + cairo_status_to_string(status) + ")";
  return false;
}

}  // namespace

bool surfaceMade(cairo_surface_t* surface, std::string* error) {
  if (succeeded(cairo_surface_status(surface), error)) return true;
  // Released only after its status is read; callers must not destroy it again.
  cairo_surface_destroy(surface);
  return false;
}

bool patternMade(cairo_pattern_t* pattern, std::string* error) {
  if (succeeded(cairo_pattern_status(pattern), error)) return true;
  cairo_pattern_destroy(pattern);
  return false;
}

bool contextDrawing(cairo_t* cr, std::string* error) {
  return succeeded(cairo_status(cr), error);
}
